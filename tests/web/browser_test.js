// The web page in a real browser: the site folder served on 127.0.0.1 and opened in headless
// Chromium (chromium.js); types into the console with real key events and compares the
// console's text with what each dialogue shows on a console window.
//
//   node browser_test.js SITE-DIR CHROMIUM SCREENSHOT.png
//
// Exit code 0 when every dialogue matches, 1 with the differences otherwise.
'use strict';

const fs = require('fs');
const path = require('path');

const {open, sleep} = require('./chromium.js');

const [siteDir, chromium, screenshotPath] = process.argv.slice(2);
if (!siteDir || !chromium || !screenshotPath) {
  console.error('usage: node browser_test.js SITE-DIR CHROMIUM SCREENSHOT.png');
  process.exit(2);
}

const kPatienceMs = 30000;

// ---- The dialogues -------------------------------------------------------------------------

const kHead = ['y=a+a/(a+1)+2.5x', 'введите'];
const kPwcalcOne = [
  ...kHead, 'x= 1', 'При x>=-2 a=3.5x', 'Вычисление происходит по формуле', 'y=6x+3.5x/(3.5x+1)',
  'y=6.7778',
];
const kPwcalcMinusOne = [...kHead, 'x= -1', 'введено недопустимое значение x'];
const kPwcalcCommaFive = [
  ...kHead, 'x= 1,5', 'Exception EInOutError in module pwcalc.js at 00000000.',
  'Invalid numeric input.', '', '[pwcalc ended with exit code 1; press Enter to run it again]', '',
];
// The table's lines as a console shows them, from the table the e2e cases define.
const kCostab = [];
{
  const cases = fs.readFileSync(path.join(__dirname, '..', 'e2e', 'costab.cases'), 'latin1');
  for (const m of cases.matchAll(/^define table "(.*)\\r\\n"$/gm)) kCostab.push(m[1]);
}

function ended(program, code) {
  return '[' + program + ' ended with exit code ' + code + '; press Enter to run it again]';
}

async function main() {
  const failures = [];
  const page = await open(siteDir, chromium);
  const timer = setTimeout(() => {
    console.error('the browser did not finish in time\n' + page.errors());
    page.close().then(() => process.exit(1));
  }, 4 * kPatienceMs);
  try {
    const {send, evaluate, key} = page;
    const screenText = () => evaluate("document.getElementById('screen').textContent");
    await page.navigate();

    // Waits until the console's text, cursor aside, ends with `tail`; returns it as lines.
    const awaitText = async (what, predicate) => {
      const start = Date.now();
      let text = '';
      while (Date.now() - start < kPatienceMs) {
        text = (await screenText()).replace(/\u2588$/, '');
        if (predicate(text)) return text;
        await sleep(20);
      }
      throw new Error('waited in vain for ' + what + '; the console shows:\n' + text);
    };
    const typeText = async (text) => {
      for (const c of text) {
        const code = /[0-9]/.test(c) ? 'Digit' + c : c === '-' ? 'Minus' : c === ',' ? 'Comma' : '';
        await key({key: c, code, text: c, unmodifiedText: c,
                   windowsVirtualKeyCode: c.toUpperCase().charCodeAt(0)});
      }
    };
    const pressEnter = () => key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
    const check = (what, actual, expected) => {
      if (actual !== expected) {
        failures.push(what + ':\n  expected ' + JSON.stringify(expected) + '\n  actual   ' +
                      JSON.stringify(actual));
      }
    };
    const linesOf = (text) => text.split('\n');
    const keepsWaiting = async (what) => {
      await sleep(300);
      const text = await screenText();
      if (/ended with exit code/.test(text)) failures.push(what + ': the program ended instead of waiting');
    };

    // pwcalc, 1: the three Russian lines and y, then it waits for Enter.
    await awaitText('the prompt', (t) => t.endsWith('x= '));
    const promptShown = await screenText();
    check('pwcalc before the number', linesOf(promptShown.replace(/\u2588$/, '')).join('|'),
          [...kHead, 'x= '].join('|'));
    await typeText('1');
    await pressEnter();
    let text = await awaitText('y=', (t) => t.includes('y=6.7778'));
    check('pwcalc 1', text, kPwcalcOne.join('\n') + '\n');
    await keepsWaiting('pwcalc 1');
    // The page's head and its console, as the README shows them.
    const box = await evaluate(
        "(() => { const r = document.getElementById('console').getBoundingClientRect();" +
        " return {width: Math.ceil(r.right + 16), height: Math.ceil(r.bottom + 16)}; })()");
    const {data} = await send('Page.captureScreenshot',
                              {format: 'png', clip: {x: 0, y: 0, ...box, scale: 1}});
    fs.writeFileSync(screenshotPath, Buffer.from(data, 'base64'));
    await pressEnter();
    text = await awaitText('the end of pwcalc', (t) => t.includes('ended with exit code'));
    check('pwcalc 1 at its end', text, [...kPwcalcOne, '', ended('pwcalc', 0), ''].join('\n'));

    // Enter runs it again; -1 is refused.
    await pressEnter();
    await awaitText('the prompt again', (t) => t.endsWith('x= '));
    // Backspace takes back the last character typed.
    await typeText('-12');
    await key({key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8});
    await pressEnter();
    text = await awaitText('the refusal', (t) => t.includes('недопустимое'));
    check('pwcalc -1', text, kPwcalcMinusOne.join('\n') + '\n');
    await keepsWaiting('pwcalc -1');
    await pressEnter();
    await awaitText('the end of pwcalc -1', (t) => t.includes(ended('pwcalc', 0)));

    // 1,5: the error report as on a terminal, and exit code 1.
    await pressEnter();
    await awaitText('the prompt a third time', (t) => t.endsWith('x= '));
    await typeText('1,5');
    await pressEnter();
    text = await awaitText('the report', (t) => t.includes('ended with exit code'));
    check('pwcalc 1,5', text, kPwcalcCommaFive.join('\n'));

    // Pasted after a typed 1: a line of 10 MiB and binary characters. The page stays responsive,
    // shows the line shortened, and the program gets the whole line, the 1 first (the rest of
    // the line is thrown away by its line read).
    const paste = (expression) => evaluate(
        '(() => { const data = new DataTransfer(); data.setData("text/plain", ' + expression + ');' +
        ' document.getElementById("keys").dispatchEvent(new ClipboardEvent("paste",' +
        ' {clipboardData: data, bubbles: true, cancelable: true})); return true; })()');
    await pressEnter();
    await awaitText('the prompt a fourth time', (t) => t.endsWith('x= '));
    await typeText('1');
    await paste('" " + "x".repeat(10 * 1024 * 1024)');
    await paste('"\\u0000\\u0001\\u001b\\u007f\\u00ff\\ufffd\\ud83d\\ude00"');
    text = await screenText();
    if (text.length > 20000) failures.push('the pasted line is shown whole: ' + text.length + ' characters');
    if (!/x= 1 x+ …\[\d+ more characters\]… x+\^@\^A\^\[\^\?ÿ\uFFFD\u{1F600}/u.test(text)) {
      failures.push('the pasted line is not shown shortened after the 1:\n' + text.slice(-300));
    }
    await pressEnter();
    text = await awaitText('y= after the paste', (t) => t.includes('y=6.7778'));
    check('pwcalc 1 with a pasted line', text.slice(text.lastIndexOf('При')),
          kPwcalcOne.slice(3).join('\n') + '\n');
    await pressEnter();
    await awaitText('the end after the paste', (t) => t.includes(ended('pwcalc', 0)));
    // A NUL ends the token: -1, refused.
    await pressEnter();
    await awaitText('the prompt a fifth time', (t) => t.endsWith('x= '));
    await paste('"-1\\u0000\\u00ff-5\\n"');
    text = await awaitText('the refusal after a NUL', (t) => t.includes('недопустимое'));
    check('pwcalc -1 NUL', text, [...kHead, 'x= -1^@ÿ-5', 'введено недопустимое значение x', ''].join('\n'));
    await pressEnter();
    await awaitText('the end after the NUL', (t) => t.includes(ended('pwcalc', 0)));

    // The end of the input: Ctrl+Z then Enter, as on a Windows console, and Ctrl+D on an empty
    // line. Before any number it reads as 0, and the program ends without waiting.
    const kAtEnd = ['При x>=-2 a=3.5x', 'Вычисление происходит по формуле', 'y=6x+3.5x/(3.5x+1)',
                    'y=0.0000'];
    await pressEnter();
    await awaitText('the prompt before Ctrl+Z', (t) => t.endsWith('x= '));
    await key({key: 'z', code: 'KeyZ', windowsVirtualKeyCode: 90, modifiers: 2});
    await pressEnter();
    text = await awaitText('the end after Ctrl+Z', (t) => t.includes('ended with exit code'));
    check('pwcalc Ctrl+Z', text, [...kHead, 'x= ^Z', ...kAtEnd, ended('pwcalc', 0), ''].join('\n'));
    await pressEnter();
    await awaitText('the prompt before Ctrl+D', (t) => t.endsWith('x= '));
    await key({key: 'd', code: 'KeyD', windowsVirtualKeyCode: 68, modifiers: 2});
    text = await awaitText('the end after Ctrl+D', (t) => t.includes('ended with exit code'));
    check('pwcalc Ctrl+D', text, [...kHead, 'x= ' + kAtEnd[0], ...kAtEnd.slice(1),
                                  ended('pwcalc', 0), ''].join('\n'));

    // A reload in the middle of a dialogue starts afresh, with nothing of the last run.
    await pressEnter();
    await awaitText('the prompt before the reload', (t) => t.endsWith('x= '));
    await typeText('7');
    await page.navigate();
    text = await awaitText('the prompt after the reload', (t) => t.endsWith('x= '));
    check('after the reload', text, [...kHead, 'x= '].join('\n'));

    // costab, chosen with the keyboard: its 42 lines, then it waits for Enter.
    await evaluate("document.getElementById('program').focus()");
    await key({key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40});
    text = await awaitText('the table', (t) => t.split('\n').length > 42);
    check('costab', text, kCostab.join('\n') + '\n');
    check('costab\'s line count', kCostab.length, 42);
    await keepsWaiting('costab');
    await evaluate("document.getElementById('keys').focus()");
    await pressEnter();
    text = await awaitText('the end of costab', (t) => t.includes('ended with exit code'));
    check('costab at its end', text, [...kCostab, '', ended('costab', 0), ''].join('\n'));

    // Each program's help on the page ends in a link to its manual, served beside the page as
    // the manual page's text.
    for (const program of ['pwcalc', 'costab']) {
      const firstLine = await evaluate(`(async () => {
        const link = [...document.querySelectorAll('pre.help a')]
                         .find((a) => a.textContent === '${program}.txt');
        if (!link) return 'no link to ${program}.txt';
        const reply = await fetch(link.href);
        if (!reply.ok) return 'HTTP ' + reply.status;
        return (await reply.text()).split('\\r\\n')[0].replace(/^\\ufeff/, '');
      })()`);
      check(program + '\'s manual', firstLine.replace(/ +/g, ' '),
            program.toUpperCase() + '(1) User Commands ' + program.toUpperCase() + '(1)');
    }

    // The page keeps nothing, and asked for nothing but its own files.
    check('stored', await evaluate('localStorage.length + sessionStorage.length'), 0);
    const foreign = page.served.filter((name) => !fs.existsSync(path.join(siteDir, name)));
    check('requests for files the site lacks', foreign.join(' '), '');
  } catch (error) {
    failures.push(String(error.stack || error));
  } finally {
    clearTimeout(timer);
    await page.close();
  }
  if (failures.length > 0) {
    console.error(failures.join('\n\n'));
    process.exit(1);
  }
  console.log('the page shows every dialogue as a console does; screenshot: ' + screenshotPath);
}

main();
