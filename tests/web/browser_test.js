// The web page in a real browser: the site folder served on 127.0.0.1 and opened in headless
// Chromium (chromium.js); types into the console with real key events and compares the
// console's text with what each dialogue shows on a console window, taken from the programs'
// cases files (tests/e2e), and the page's behaviour on screens of every size.
//
//   node browser_test.js SITE-DIR CHROMIUM
//
// Exit code 0 when everything matches, 1 with the differences otherwise.
'use strict';

const fs = require('fs');
const path = require('path');

const {open, sleep} = require('./chromium.js');
const cases = require('./cases_file.js');

const [siteDir, chromium] = process.argv.slice(2);
if (!siteDir || !chromium) {
  console.error('usage: node browser_test.js SITE-DIR CHROMIUM');
  process.exit(2);
}

const kPatienceMs = 30000;

// ---- The dialogues, from the cases files ---------------------------------------------------

const kE2e = path.join(__dirname, '..', 'e2e');
const pwcalc = cases.load(path.join(kE2e, 'pwcalc.cases'));
const costab = cases.load(path.join(kE2e, 'costab.cases'));
const kTable = cases.shown(costab.defined.table);
const kTexts = JSON.parse(fs.readFileSync(path.join(__dirname, '..', '..', 'web', 'programs.json'),
                                          'utf8'));

// What the console shows of pwcalc's case `name` when the user typed `typed` at the prompt and
// Enter (null: nothing echoed, as after Ctrl+D): the output with the line echoed after the
// prompt, and the error report after it.
function dialogue(name, typed) {
  const c = pwcalc.cases[name];
  const output = cases.shown(c.stdout);
  const report = cases.shown(c.stderr || '').replace('%MODULE%', 'pwcalc.js')
                     .replace('%ADDR%', '00000000');
  return (typed === null ? output : output.replace('x= ', 'x= ' + typed + '\n')) + report;
}
const kOpening = cases.shown(pwcalc.defined.opening);

function ended(program, code) {
  return '[' + program + ' ended with exit code ' + code + '; press Enter to run it again]\n';
}

// ---- Keys ----------------------------------------------------------------------------------

const kKeyCodes = {
  Enter: 13, Backspace: 8, Tab: 9, Escape: 27, PageUp: 33, PageDown: 34, End: 35, Home: 36,
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46, F2: 113,
  F7: 118,
};
const kModifiers = {Alt: 1, Ctrl: 2, Meta: 4, Shift: 8};

// "Ctrl+ArrowLeft", "Enter", "Ctrl+Alt+z", "Shift+Tab": the key as a keyboard sends it.
function keyEvent(name) {
  const parts = name.split('+');
  const key = parts.pop();
  let modifiers = 0;
  for (const m of parts) modifiers |= kModifiers[m];
  const event = {key, modifiers};
  if (key.length === 1) {
    event.code = 'Key' + key.toUpperCase();
    event.windowsVirtualKeyCode = key.toUpperCase().charCodeAt(0);
    // The browser's own commands that a key with Ctrl stands for.
    const command = {c: 'copy', v: 'paste'}[key];
    if (modifiers === kModifiers.Ctrl && command) event.commands = [command];
  } else {
    event.code = key;
    event.windowsVirtualKeyCode = kKeyCodes[key];
    if (key === 'Enter' && modifiers === 0) event.text = '\r';
  }
  return event;
}

async function main() {
  const failures = [];
  const page = await open(siteDir, chromium);
  const timer = setTimeout(() => {
    console.error('the browser did not finish in time\n' + failures.join('\n\n') + '\n' +
                  page.errors());
    page.close().then(() => process.exit(1));
  }, 8 * kPatienceMs);
  try {
    const {send, evaluate} = page;
    // '' while a page is still on its way in (a navigation not awaited leaves no screen yet).
    const screenText = async () =>
      (await evaluate("document.getElementById('screen')?.textContent")) ?? '';
    const byId = (id, what) => evaluate(`document.getElementById('${id}').${what}`);
    // A difference, with the end of long texts.
    const tail = (value) => {
      const text = JSON.stringify(value);
      return text.length > 800 ? '...' + text.slice(-800) : text;
    };
    const check = (what, actual, expected) => {
      if (JSON.stringify(actual) !== JSON.stringify(expected)) {
        failures.push(what + ':\n  expected ' + tail(expected) + '\n  actual   ' + tail(actual));
      }
    };
    const expect = (what, ok, detail = '') => {
      if (!ok) failures.push(what + (detail === '' ? '' : ':\n  ' + detail));
    };

    // Waits until the console's text satisfies `predicate`; returns it.
    const awaitText = async (what, predicate) => {
      const start = Date.now();
      let text = '';
      while (Date.now() - start < kPatienceMs) {
        text = await screenText();
        if (predicate(text)) return text;
        await sleep(20);
      }
      throw new Error('waited in vain for ' + what + '; the console shows:\n' + text.slice(-3000));
    };
    // The console's text from `mark` on (a length of it taken before), once it ends with `tail`.
    const awaitSince = async (what, mark, tail) =>
      (await awaitText(what, (t) => t.slice(mark).endsWith(tail))).slice(mark);
    const mark = async () => (await screenText()).length;
    const press = (name) => page.key(keyEvent(name));
    const typeText = async (text) => {
      for (const c of text) {
        const code = /[0-9]/.test(c) ? 'Digit' + c : c === '-' ? 'Minus' : c === ',' ? 'Comma' :
                     c === ' ' ? 'Space' : /[a-z]/.test(c) ? 'Key' + c.toUpperCase() : '';
        await page.key({key: c, code, text: c, unmodifiedText: c,
                        windowsVirtualKeyCode: c.toUpperCase().charCodeAt(0)});
      }
    };
    const insertText = (text) => send('Input.insertText', {text});
    // The text of a JavaScript expression pasted as a user pastes it: put on the clipboard,
    // then Ctrl+V.
    const paste = async (expression) => {
      check('the clipboard written', await evaluate(`navigator.clipboard.writeText(${expression})
          .then(() => 'written', (error) => String(error))`), 'written');
      await press('Ctrl+v');
    };
    // The program still waits, its output unchanged, a moment later.
    const keepsWaiting = async (what) => {
      const before = await screenText();
      await sleep(300);
      check(what + ': the program goes on waiting', await screenText(), before);
    };
    const focused = () => evaluate('document.activeElement.id');
    // `act`, then pwcalc's prompt after what the console showed before it.
    const promptAfter = async (what, act) => {
      const at = await mark();
      await act();
      await awaitText(what, (t) => t.length > at && t.endsWith('x= '));
    };
    // A program chosen as a mouse chooses it.
    const choose = (program) => evaluate(`(() => {
      const choice = document.getElementById('program');
      choice.value = '${program}';
      choice.dispatchEvent(new Event('change'));
    })()`);
    const rerun = (what) => promptAfter(what, () => press('Enter'));

    // The page may use the clipboard, as a user's paste does.
    await send('Browser.grantPermissions', {origin: page.origin,
                                            permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});

    // ---- Loading: a visible state, keys typed ahead kept, programs loaded when chosen ----
    // pwcalc.js held back at the server's door while keys are typed.
    await send('Fetch.enable', {patterns: [{urlPattern: '*pwcalc.js'}]});
    const paused = page.event('Fetch.requestPaused');
    await page.navigate('', 'Page.domContentEventFired');
    const {requestId} = await paused;
    check('the status while pwcalc loads', await byId('status', 'textContent'),
          'Loading pwcalc\u2026');
    check('the console while pwcalc loads', await byId('console', 'getAttribute("aria-busy")'),
          'true');
    check('the input has the keys at once', await focused(), 'keys');
    await typeText('1');
    await press('Enter');
    await press('Enter');
    await typeText('2');
    check('keys typed ahead are shown', await screenText(), '1\n\n2');
    await send('Fetch.continueRequest', {requestId});
    await send('Fetch.disable');
    let text = await awaitSince('the typed-ahead run', 0, ended('pwcalc', 0) + '2');
    check('the keys typed while loading, handed over in order',
          text, dialogue('x_1', '1') + '\n' + ended('pwcalc', 0) + '2');
    check('the status after the end', await byId('status', 'textContent'),
          'pwcalc ended with exit code 0.');
    expect('costab.js is loaded only when costab is chosen', !page.served.includes('costab.js'),
           page.served.join(' '));
    // After the end, the line typed and Enter start the next run with it.
    let at = await mark() - 1;
    await press('Enter');
    text = await awaitSince('the run started by a typed line', at, dialogue('x_2', '2'));
    check('a line typed after the end starts the next run', text, dialogue('x_2', '2'));
    check('the hint while pwcalc waits for Enter', await byId('keys-hint', 'textContent'),
          kTexts.pwcalc.waits[1]);
    await keepsWaiting('pwcalc 2');
    await press('Enter');
    await awaitText('the end of pwcalc 2', (t) => t.endsWith(ended('pwcalc', 0)));
    // An empty Enter after the end only starts a run.
    at = await mark();
    await press('Enter');
    text = await awaitSince('the run started by Enter', at, 'x= ');
    check('Enter after the end runs the program again', text, kOpening);
    check('the hint while pwcalc waits for a number', await byId('keys-hint', 'textContent'),
          kTexts.pwcalc.waits[0]);

    // ---- The line edited as on a console: what the program gets, case by case ----
    // [keys, the line echoed, the case of pwcalc.cases it gives]; a key's name in braces.
    const kEdits = [
      ['2{Home}1{Delete}', '1', 'x_1'],
      ['-13{ArrowLeft}{Backspace}', '-3', 'x_minus_3'],
      ['-13{ArrowLeft}{ArrowLeft}{ArrowRight}{Backspace}', '-3', 'x_minus_3'],
      ['7{Home}{Insert}2{Insert}', '2', 'x_2'],
      ['12{Home}{Insert}-{Insert}{End}3{Backspace}', '-2', 'x_minus_2'],
      ['99{Escape}0', '0', 'x_0'],
      ['7 1 x{Ctrl+ArrowLeft}{Ctrl+ArrowLeft}{Ctrl+ArrowRight}{Delete}{Home}{Delete}{Delete}',
       '1 ', 'x_1'],
      // A character beyond the BMP is one character: Backspace takes both its UTF-16 units.
      ['1[\u{1F600}]{Backspace}', '1', 'x_1'],
      ['1[\u{1F600}]{ArrowLeft}{Delete}', '1', 'x_1'],
      // Ctrl+Alt is AltGr: never Ctrl+Z.
      ['{Ctrl+Alt+z}1', '1', 'x_1'],
      ['{Ctrl+Alt+d}1', '1', 'x_1'],
      // Keys the console does not use change nothing.
      ['1{F2}{F7}{Ctrl+Alt+c}', '1', 'x_1'],
      ['1,5', '1,5', 'invalid_comma'],
    ];
    const play = async (sequence) => {
      for (const part of sequence.split(/(\{[^}]+\}|\[[^\]]+\])/)) {
        if (part.startsWith('{')) await press(part.slice(1, -1));
        else if (part.startsWith('[')) await insertText(part.slice(1, -1));
        else if (part !== '') await typeText(part);
      }
    };
    for (const [sequence, shown, name] of kEdits) {
      at = await mark();
      await play(sequence);
      await press('Enter');
      const code = pwcalc.cases[name].exit;
      // A program that has answered waits for Enter; one that failed has ended.
      const expected = dialogue(name, shown) + (code === '0' ? '' : ended('pwcalc', code));
      text = await awaitSince('the answer to ' + sequence, at, expected.slice(kOpening.length));
      check('the line edited by ' + sequence, kOpening + text, expected);
      if (code === '0') {
        await press('Enter');
        await awaitText('the end after ' + sequence, (t) => t.endsWith(ended('pwcalc', 0)));
      }
      await rerun('the prompt after ' + sequence);
    }

    // The cursor is drawn on the character where the edit happens.
    await typeText('12');
    await press('Home');
    check('the cursor at the start of "12"',
          [await byId('before', 'textContent'), await byId('cursor', 'textContent'),
           await byId('after', 'textContent')], ['', '1', '2']);
    await press('Insert');
    check('the overtype cursor', await byId('cursor', 'className'), 'cursor overtype');
    await press('Insert');
    await press('Escape');

    // Up and Down: the lines entered before, across runs; the last entered was "1,5".
    at = await mark();
    await press('ArrowUp');
    await press('ArrowUp');
    await press('ArrowDown');
    await press('Enter');
    text = await awaitText('the line brought back', (t) => t.endsWith(ended('pwcalc', 1)));
    check('Up, Up, Down brings back the last line', kOpening + text.slice(at),
          dialogue('invalid_comma', '1,5') + ended('pwcalc', 1));
    await rerun('the prompt after the history');

    // Ctrl+D on a line hands it over without a line end: the program waits for more.
    at = await mark();
    await typeText('1');
    await press('Ctrl+d');
    await keepsWaiting('after 1 and Ctrl+D');
    check('after 1 and Ctrl+D', (await screenText()).slice(at), '1');
    await press('Enter');
    text = await awaitSince('the answer after Ctrl+D', at, '6.7778\n');
    check('1, Ctrl+D, Enter', kOpening + text, dialogue('x_1', '1'));
    await press('Enter');
    await awaitText('the end after Ctrl+D', (t) => t.endsWith(ended('pwcalc', 0)));
    // Ctrl+Z then Enter, and Ctrl+D on an empty line: the end of the input.
    for (const [keys, shown] of [[['Ctrl+z', 'Enter'], '^Z'], [['Ctrl+d'], null]]) {
      await rerun('the prompt before ' + keys.join(' '));
      at = await mark();
      for (const k of keys) await press(k);
      text = await awaitSince('the end of the input by ' + keys.join(' '), at, ended('pwcalc', 0));
      check('the end of the input by ' + keys.join(' '), kOpening + text,
            dialogue('empty_input', shown) + ended('pwcalc', 0));
    }

    // Ctrl+C: ^C, and the program ends, saying so.
    await rerun('the prompt before Ctrl+C');
    at = await mark();
    await typeText('12');
    await press('Ctrl+c');
    const interrupted = '12^C\n[pwcalc interrupted by Ctrl+C; press Enter to run it again]\n';
    text = await awaitSince('the interrupt', at, interrupted);
    check('Ctrl+C', text, interrupted);
    check('the status after Ctrl+C', await byId('status', 'textContent'),
          'pwcalc was interrupted by Ctrl+C.');
    await rerun('the prompt after Ctrl+C');

    // A text selected with the mouse: Ctrl+C copies it and ends nothing; the keys then go on
    // to the console.
    const box = await evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {x: r.left + 12, y: r.top + 12};
    })()`);
    const mouse = (type, x, y) => send('Input.dispatchMouseEvent',
                                       {type, x, y, button: 'left', buttons: 1, clickCount: 1});
    await mouse('mousePressed', box.x, box.y);
    await mouse('mouseMoved', box.x + 80, box.y);
    await mouse('mouseReleased', box.x + 80, box.y);
    const selected = await evaluate('String(window.getSelection())');
    expect('a drag selects the console\'s text', selected.length > 3, JSON.stringify(selected));
    const beforeCopy = await screenText();
    await press('Ctrl+c');
    await sleep(100);
    check('Ctrl+C on a selection ends nothing', await screenText(), beforeCopy);
    at = await mark();
    await typeText('1');
    await press('Enter');
    text = await awaitSince('the answer typed after a copy', at, '6.7778\n');
    check('typed after a copy', kOpening + text, dialogue('x_1', '1'));
    check('the keys after a copy', await focused(), 'keys');

    // A key held down: its repeats are taken as the key.
    for (let i = 0; i < 60; ++i) {
      await page.key({key: '9', code: 'Digit9', text: '9', windowsVirtualKeyCode: 57,
                      autoRepeat: true});
    }
    check('a key held down', await byId('before', 'textContent'), '9'.repeat(60));
    await press('Escape');
    // A click on the page outside the console: what is typed next still goes to the console.
    const head = await evaluate(`(() => {
      const r = document.querySelector('h1').getBoundingClientRect();
      return {x: r.left + 5, y: r.top + 5};
    })()`);
    await mouse('mousePressed', head.x, head.y);
    await mouse('mouseReleased', head.x, head.y);
    check('the focus after a click on the heading', await focused(), '');
    await typeText('3');
    check('typed after a click on the heading', await byId('before', 'textContent'), '3');
    await press('Escape');

    // ---- The program chosen with the keyboard; the keys then go to the console ----
    await press('Shift+Tab');
    await press('Shift+Tab');
    await press('Shift+Tab');
    check('Shift+Tab three times reaches the choice of program', await focused(), 'program');
    at = await mark();
    await press('ArrowDown');
    await awaitSince('costab\'s table', at, kTable);
    check('the keys after the choice', await focused(), 'keys');
    await typeText('5');
    check('digits after the choice go to the console', await byId('program', 'value'), 'costab');
    check('the hint while costab waits', await byId('keys-hint', 'textContent'),
          kTexts.costab.waits[0]);
    // The scrollback by the keyboard, from the input.
    const scrollTop = () => byId('screen', 'scrollTop');
    const bottom = await scrollTop();
    expect('costab\'s table overflows the console', bottom > 0);
    await press('PageUp');
    const pageUp = await scrollTop();
    const step = await evaluate(`(() => {
      const s = document.getElementById('screen');
      return s.clientHeight - parseFloat(getComputedStyle(s).lineHeight);
    })()`);
    expect('PageUp scrolls up by a page less a line', Math.abs(bottom - pageUp - step) <= 1,
           bottom + ' -> ' + pageUp + ', a page of ' + step);
    await press('PageDown');
    check('PageDown scrolls back down', await scrollTop(), bottom);
    await press('Ctrl+Home');
    check('Ctrl+Home scrolls to the top', await scrollTop(), 0);
    await press('Ctrl+End');
    check('Ctrl+End scrolls to the end', await scrollTop(), bottom);
    check('the keys after scrolling', await focused(), 'keys');
    check('the scroll region can have the focus', await byId('screen', 'tabIndex'), 0);
    await press('Enter');
    text = await awaitSince('the end of costab', at, ended('costab', 0));
    check('costab', text, '[pwcalc stopped]\n' + kTable + '5\n' + ended('costab', 0));

    // ---- Pastes ----
    // A paste of 100 lines of 1,990 characters into costab, which reads one line a run: each
    // line starts the next run, nothing is lost, and the scrollback keeps its cap.
    const kLine = 'y'.repeat(1986);
    await paste(`Array.from({length: 100}, (_, i) => String(i).padStart(3, '0') + ' ${kLine}')
        .join('\\n') + '\\n'`);
    text = await awaitText('100 runs of costab',
                           (t) => t.endsWith('099 ' + kLine + '\n' + ended('costab', 0)));
    const kept = (await byId('output', 'textContent')).length;
    expect('the scrollback keeps its cap', kept >= 200000 && kept <= 250000, kept + ' characters');
    check('no line left waiting', await byId('pending', 'textContent'), '');

    // pwcalc again; a line of 10 MiB and binary characters pasted after a typed 1 is shown
    // shortened and read whole, the 1 first.
    await promptAfter('pwcalc chosen again', () => choose('pwcalc'));
    at = await mark();
    await typeText('1');
    await paste('" " + "x".repeat(10 * 1024 * 1024)');
    await paste('"\\u0000\\u0001\\u001b\\u007f\\u00ff\\ufffd\\ud83d\\ude00"');
    text = (await screenText()).slice(at);
    expect('the pasted line is shown shortened', text.length < 20000, text.length + ' characters');
    expect('the pasted line is shown after the 1',
           /^1 x+ …\[\d+ more characters\]… x+\^@\^A\^\[\^\?ÿ\uFFFD\u{1F600}$/u.test(text),
           text.slice(-300));
    await press('Enter');
    text = await awaitSince('y= after the paste', at, '6.7778\n');
    check('pwcalc 1 with a pasted line', text.slice(text.indexOf('\n') + 1),
          dialogue('x_1', '1').slice(dialogue('x_1', '1').indexOf('x= 1\n') + 5));
    await press('Enter');
    await awaitText('the end after the paste', (t) => t.endsWith(ended('pwcalc', 0)));
    // A NUL ends the token: -1, refused.
    await rerun('the prompt before the NUL');
    at = await mark();
    await paste('"-1\\u0000\\u00ff-5\\n"');
    text = await awaitSince('the refusal after a NUL', at, cases.shown(pwcalc.defined.refused));
    check('pwcalc -1 NUL', kOpening + text, dialogue('refused_minus_1', '-1^@ÿ-5'));

    // ---- A reload in the middle of an edit: a fresh start, nothing kept ----
    await typeText('7');
    await page.navigate();
    text = await awaitText('the prompt after the reload', (t) => t.endsWith('x= '));
    check('after the reload', text, kOpening);
    await press('ArrowUp');
    check('no history after the reload', await byId('before', 'textContent'), '');
    check('stored', await evaluate('localStorage.length + sessionStorage.length'), 0);

    // ---- The texts of the page: its own words for each program, and their manual pages ----
    for (const program of ['pwcalc', 'costab']) {
      const about = await evaluate(`[...document.querySelectorAll('h3')]
          .find((h) => h.textContent === '${program}').nextElementSibling.textContent`);
      const words = kTexts[program].about.join(' ').replace(/<[^>]+>/g, '').replace(/&lt;/g, '<');
      const shown = about.replace(/\s+/g, ' ').trim().split(' Its manual')[0];
      check(program + '\'s words on the page', shown, words);
      const manual = await evaluate(`(async () => {
        const link = [...document.querySelectorAll('section a')]
                         .find((a) => a.textContent === '${program}(1)');
        if (!link) return 'no link to ${program}(1)';
        const reply = await fetch(link.href);
        if (!reply.ok) return 'HTTP ' + reply.status;
        const manual = new DOMParser().parseFromString(await reply.text(), 'text/html');
        return manual.querySelector('table.head').textContent.trim().replace(/\\s+/g, ' ');
      })()`);
      check(program + '\'s manual page', manual,
            program.toUpperCase() + '(1) User Commands ' + program.toUpperCase() + '(1)');
    }

    // ---- Screens: every size opens at its top, and the prompt stays in view ----
    const kScreens = [
      {width: 1280, height: 800, deviceScaleFactor: 1, mobile: false},
      {width: 1024, height: 576, deviceScaleFactor: 1.25, mobile: false},
      {width: 375, height: 667, deviceScaleFactor: 2, mobile: true},
      {width: 320, height: 480, deviceScaleFactor: 2, mobile: true},
      {width: 667, height: 375, deviceScaleFactor: 2, mobile: true},
    ];
    const layout = () => evaluate(`(() => {
      const rect = (id) => document.getElementById(id).getBoundingClientRect();
      const screen = document.getElementById('screen');
      return {
        scrollY: window.scrollY, innerHeight: window.innerHeight, innerWidth: window.innerWidth,
        pageWidth: document.documentElement.scrollWidth, headTop: document.querySelector('h1')
            .getBoundingClientRect().top, cursorTop: rect('cursor').top,
        cursorBottom: rect('cursor').bottom, screenWidth: screen.scrollWidth,
        screenClientWidth: screen.clientWidth,
      };
    })()`);
    const inView = (what, l, width) => {
      const name = what + ': ';
      check(name + 'the page at its top', l.scrollY, 0);
      expect(name + 'the heading in view', l.headTop >= 0, JSON.stringify(l));
      expect(name + 'the cursor in view', l.cursorTop >= 0 && l.cursorBottom <= l.innerHeight,
             JSON.stringify(l));
      // The screen's own width: a phone's browser widens its window to a page that is wider.
      expect(name + 'nothing cut at the right', l.pageWidth <= width && l.innerWidth === width &&
             l.screenWidth <= l.screenClientWidth, JSON.stringify(l));
    };
    for (const metrics of kScreens) {
      const size = metrics.width + 'x' + metrics.height;
      await send('Emulation.setDeviceMetricsOverride', metrics);
      await page.navigate();
      await awaitText('the prompt at ' + size, (t) => t.endsWith('x= '));
      inView(size + ' at the prompt', await layout(), metrics.width);
      await typeText('1,5');
      await press('Enter');
      await awaitText('the report at ' + size, (t) => t.endsWith(ended('pwcalc', 1)));
      // The module's name on one line, not split inside the word.
      const split = await evaluate(`(() => {
        const node = document.getElementById('output').firstChild;
        const at = node.data.lastIndexOf('pwcalc.js');
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 'pwcalc.js'.length);
        return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size;
      })()`);
      check(size + ': pwcalc.js on one line', split, 1);
      await choose('costab');
      await awaitText('costab\'s table at ' + size, (t) => t.endsWith(kTable));
      inView(size + ' after costab\'s table', await layout(), metrics.width);
    }
    await send('Emulation.clearDeviceMetricsOverride');

    // ---- Settings: the user's font size, a dark scrollbar, the label on the select's line ----
    const fontSize = () => evaluate("getComputedStyle(document.getElementById('screen')).fontSize");
    const normal = parseFloat(await fontSize());
    await send('Page.setFontSizes', {fontSizes: {standard: 20}});
    await page.navigate();
    check('the console\'s font follows the user\'s font size', parseFloat(await fontSize()),
          normal * 20 / 16);
    await send('Page.setFontSizes', {fontSizes: {standard: 16}});
    check('the console\'s scrollbar', await evaluate(
        "getComputedStyle(document.getElementById('screen')).colorScheme"), 'dark');
    check('the label on the select\'s baseline', await evaluate(
        "getComputedStyle(document.querySelector('.controls')).alignItems"), 'baseline');

    // Opened from the disk, it works as well.
    await send('Page.navigate', {url: 'file://' + path.resolve(siteDir, 'index.html')});
    await awaitText('the prompt of the page opened from the disk', (t) => t.endsWith('x= '));
    await typeText('1');
    await press('Enter');
    text = await awaitText('the answer from the disk', (t) => t.endsWith('6.7778\n'));
    check('the page from the disk', text, dialogue('x_1', '1'));
    // With scripts off, it says that it needs them.
    await send('Emulation.setScriptExecutionDisabled', {value: true});
    await page.navigate();
    expect('with scripts off, the page says it needs them', await evaluate(`(() => {
      const note = document.querySelector('.noscript');
      return note !== null && note.getBoundingClientRect().height > 0 &&
             note.textContent.includes('JavaScript');
    })()`));
    await send('Emulation.setScriptExecutionDisabled', {value: false});

    // The page asked for nothing but its own files.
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
  console.log('the page shows every dialogue as a console window does, on every screen');
}

main();
