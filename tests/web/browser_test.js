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

const {open, sleep, kPatienceMs} = require('./chromium.js');
const cases = require('./cases_file.js');

const [siteDir, chromium] = process.argv.slice(2);
if (!siteDir || !chromium) {
  console.error('usage: node browser_test.js SITE-DIR CHROMIUM');
  process.exit(2);
}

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
    const {send, evaluate, screenText, awaitText} = page;
    const byId = (id, what) => evaluate(`document.getElementById('${id}').${what}`);
    // A difference, with the end of long texts.
    const tail = (value) => {
      const text = JSON.stringify(value) ?? 'undefined';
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
    // A key of a phone's keyboard: keydown with key code 229, and the editing commands it does.
    const softKey = (commands) => page.key({key: 'Unidentified', code: '', windowsVirtualKeyCode: 229,
                                            commands});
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

    // ---- Loading: keys kept from the first moment, programs loaded when chosen ----
    // The page's own script and then pwcalc.js held back at the server's door while keys are
    // typed: the field is there, focused, in the page itself, and a line says it loads.
    await send('Fetch.enable', {patterns: [{urlPattern: '*/console.js'}, {urlPattern: '*pwcalc.js'}]});
    let paused = page.event('Fetch.requestPaused');
    send('Page.navigate', {url: page.origin + '/'});
    let {requestId} = await paused;
    await awaitText('the page\'s loading line', (t) => t === 'Loading the page\u2026\n');
    check('the status while the page loads', await byId('status', 'textContent'),
          'Loading the page\u2026');
    for (let i = 0; i < 100 && await focused() !== 'keys'; ++i) await sleep(50);
    check('the input has the keys before the page\'s script runs', await focused(), 'keys');
    // A click anywhere in the console gives it the keys, before the script as after it.
    const consoleBox = await evaluate(`(() => {
      const r = document.getElementById('console').getBoundingClientRect();
      return {x: r.left + r.width * 0.7, y: r.top + r.height * 0.6};
    })()`);
    await evaluate('document.activeElement.blur()');
    const click = async (x, y, button = 'left') => {
      await send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button, clickCount: 1});
      await send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button, clickCount: 1});
    };
    await click(consoleBox.x, consoleBox.y);
    check('a click in the console before the script runs', await focused(), 'keys');
    await typeText('1');
    await press('Enter');
    paused = page.event('Fetch.requestPaused');
    await send('Fetch.continueRequest', {requestId});
    ({requestId} = await paused);
    await awaitText('the keys typed before the script, taken by it', (t) => t === '1\n');
    await press('Enter');
    await typeText('2');
    check('keys typed ahead are shown', await screenText(), '1\n\n2');
    check('the status while pwcalc loads', await byId('status', 'textContent'),
          'Loading pwcalc\u2026');
    check('the hint while pwcalc loads', await byId('keys-hint', 'textContent'),
          'Keys typed now are kept for it.');
    check('the console while pwcalc loads', await byId('console', 'getAttribute("aria-busy")'),
          'true');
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
      // A character that CP866 lacks right after a digit: no number.
      ['1[\u{1F600}]', '1\u{1F600}', 'invalid_comma'],
      // A phone's keyboard: keydown 229 ("Unidentified"), then the edit itself, as text or as
      // the editing command it sends (beforeinput's deleteContentBackward and the others).
      ['(2)(3)<deleteBackward><deleteBackward>(1)', '1', 'x_1'],
      ['(1)( 9)<deleteWordBackward>', '1 ', 'x_1'],
      ['(21){ArrowLeft}{ArrowLeft}<deleteForward>', '1', 'x_1'],
      ['(-2)<insertNewline>', '-2', 'x_minus_2'],
      // An input method's composition, shown while composed and taken when committed.
      ['~2~', '2', 'x_2'],
      ['(-)~2~', '-2', 'x_minus_2'],
      ['1,5', '1,5', 'invalid_comma'],
    ];
    const play = async (sequence) => {
      for (const part of sequence.split(/(\{[^}]+\}|\[[^\]]+\]|<[^>]+>|\([^)]+\)|~[^~]+~)/)) {
        if (part.startsWith('{')) {
          await press(part.slice(1, -1));
        } else if (part.startsWith('[')) {
          await insertText(part.slice(1, -1));
        } else if (part.startsWith('<') || part.startsWith('(')) {
          await softKey(part.startsWith('<') ? [part.slice(1, -1)] : []);
          if (part.startsWith('(')) await insertText(part.slice(1, -1));
        } else if (part.startsWith('~')) {
          const composed = part.slice(1, -1);
          const before = await byId('before', 'textContent');
          await send('Input.imeSetComposition', {text: composed, selectionStart: composed.length,
                                                 selectionEnd: composed.length});
          check('the composition shown while composed', await byId('before', 'textContent'),
                before + composed);
          await insertText(composed);
        } else if (part !== '') {
          await typeText(part);
        }
      }
    };
    for (const [sequence, shown, name] of kEdits) {
      at = await mark();
      await play(sequence);
      if (!sequence.endsWith('<insertNewline>')) await press('Enter');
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
    check('the hint after 1 and Ctrl+D', await byId('keys-hint', 'textContent'),
          kTexts.pwcalc.waits[0]);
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

    // A tap in the line moves the cursor there.
    at = await mark();
    await typeText('2');
    const first = await evaluate(`(() => {
      const range = document.createRange();
      const text = document.getElementById('before').firstChild;
      range.setStart(text, 0);
      range.setEnd(text, 1);
      const r = range.getBoundingClientRect();
      return {x: r.left + 1, y: r.top + r.height / 2};
    })()`);
    await click(first.x, first.y);
    check('the cursor after a tap on the first character', await byId('keys', 'selectionStart'), 0);
    await typeText('-');
    await press('Enter');
    text = await awaitSince('the answer after a tap', at, dialogue('x_minus_2', '-2')
                                                              .slice(kOpening.length));
    check('a tap in the line', kOpening + text, dialogue('x_minus_2', '-2'));
    await press('Enter');
    await awaitText('the end after a tap', (t) => t.endsWith(ended('pwcalc', 0)));
    await rerun('the prompt before the pastes by Shift+Insert and the menu');

    // Shift+Insert pastes, as in a console window; a right click in the console opens the
    // field's own menu, whose Paste pastes into the line.
    check('the clipboard written', await evaluate(`navigator.clipboard.writeText('2')
        .then(() => 'written', (error) => String(error))`), 'written');
    await typeText('1');
    await press('Home');
    await press('Shift+Insert');
    check('Shift+Insert pastes', await evaluate("document.getElementById('keys').value"), '21');
    await press('Escape');
    const empty = await evaluate(`(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + 5};
    })()`);
    await send('Input.dispatchMouseEvent', {type: 'mousePressed', x: empty.x, y: empty.y,
                                            button: 'right', clickCount: 1});
    check('the menu of a right click is the field\'s',
          await evaluate(`document.elementFromPoint(${empty.x}, ${empty.y}).id`), 'keys');
    await send('Input.dispatchMouseEvent', {type: 'mouseReleased', x: empty.x, y: empty.y,
                                            button: 'right', clickCount: 1});
    check('the focus after a right click', await focused(), 'keys');
    // The menu's Paste runs the field's paste command, as Ctrl+V does (a page's script may not).
    await softKey(['paste']);
    check('pasted from the menu', await evaluate("document.getElementById('keys').value"), '2');
    await typeText('1');
    check('the field back at the cursor after a key',
          await evaluate("document.getElementById('keys').classList.contains('under-pointer')"),
          false);
    await press('Escape');

    // What a screen reader reads: the console one stop of Tab, a text field with a name, its
    // value the line being typed; the log of what the program wrote, each line once, in order.
    await page.navigate();
    await awaitText('the prompt before the accessibility tree', (t) => t.endsWith('x= '));
    await typeText('1');
    const axTree = async () => {
      const {nodes} = await send('Accessibility.getFullAXTree');
      const byNodeId = new Map(nodes.map((n) => [n.nodeId, n]));
      const texts = (node) => node.role?.value === 'StaticText' ? [node.name.value] :
          (node.childIds || []).flatMap((id) => byNodeId.has(id) ? texts(byNodeId.get(id)) : []);
      const field = nodes.find((n) => n.role?.value === 'textbox');
      const log = nodes.find((n) => n.role?.value === 'log');
      return {field: field && {name: field.name?.value, value: field.value?.value},
              log: log ? (log.childIds || []).map((id) => texts(byNodeId.get(id)).join('')) : null};
    };
    let tree = await axTree();
    check('the console\'s text field in the accessibility tree', tree.field,
          {name: 'Console: type a line, then press Enter', value: '1'});
    const heardLines = (name) => cases.shown(pwcalc.cases[name].stdout).replace('x= ', 'x= \n')
                                     .split('\n').map((line) => line.trimEnd()).filter((line) => line !== '');
    check('the log while pwcalc waits for x', tree.log, heardLines('empty_input').slice(0, 3));
    await press('Home');
    await typeText('-');
    tree = await axTree();
    check('the field after Home and -', tree.field.value, '-1');
    check('the cursor of the field after Home and -',
          await evaluate("document.getElementById('keys').selectionStart"), 1);
    await press('Escape');
    await typeText('1');
    await press('Enter');
    await awaitText('the answer for the log', (t) => t.endsWith('6.7778\n'));
    await press('Enter');
    await awaitText('the end for the log', (t) => t.endsWith(ended('pwcalc', 0)));
    tree = await axTree();
    check('the log after a run', tree.log,
          [...heardLines('x_1'), ended('pwcalc', 0).trim()]);
    const stops = await evaluate(`[...document.querySelectorAll('#console *')]
        .filter((e) => e.tabIndex >= 0 && !e.disabled).map((e) => e.id)`);
    check('the console\'s stops of Tab', stops, ['keys']);
    await rerun('the prompt after the accessibility tree');

    // The hint says what the program waits for, as the program reads: an empty line or a line
    // without its end leaves pwcalc reading x.
    await press('Enter');
    await keepsWaiting('after an empty line');
    check('the hint after an empty line', await byId('keys-hint', 'textContent'),
          kTexts.pwcalc.waits[0]);
    await press('Enter');
    await keepsWaiting('after two empty lines');
    check('the hint after two empty lines', await byId('keys-hint', 'textContent'),
          kTexts.pwcalc.waits[0]);

    // Ctrl+C with text selected while the field has the focus copies it and ends nothing.
    await evaluate(`(() => {
      document.getElementById('keys').focus();
      const range = document.createRange();
      range.selectNodeContents(document.getElementById('output'));
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
    })()`);
    const beforeSelectedCopy = await screenText();
    await press('Ctrl+c');
    await sleep(100);
    check('Ctrl+C with a selection and the field focused', await screenText(), beforeSelectedCopy);
    check('the keys after that copy', await focused(), 'keys');
    await evaluate('window.getSelection().removeAllRanges()');
    // The "Run again" button: Enter on it runs the program again and sends it no line.
    await choose('costab');
    await awaitText('costab before Run again', (t) => t.endsWith(kTable));
    await evaluate("document.getElementById('run').focus()");
    at = await mark();
    await press('Enter');
    await awaitSince('costab run again', at, '[costab stopped]\n' + kTable);
    await keepsWaiting('costab run again by Enter on the button');
    check('Enter on Run again', (await screenText()).slice(at), '[costab stopped]\n' + kTable);
    // A program's script that failed to load is loaded on the next try; Ctrl+D and a line typed
    // while it loads are its end of input and the first line of the next run.
    await send('Fetch.enable', {patterns: [{urlPattern: '*costab.js'}]});
    await page.navigate();
    await awaitText('pwcalc before costab fails', (t) => t.endsWith('x= '));
    at = await mark();
    paused = page.event('Fetch.requestPaused');
    await choose('costab');
    ({requestId} = await paused);
    await send('Fetch.failRequest', {requestId, errorReason: 'ConnectionRefused'});
    const failedNote = '\n[pwcalc stopped]\n[costab.js could not be loaded; press Enter to try again]\n';
    await awaitSince('the failed load', at, failedNote);
    paused = page.event('Fetch.requestPaused');
    await press('Enter');
    ({requestId} = await paused);
    // Ctrl+D, 5 Enter, Ctrl+D, 6 Enter: the first run ends at the end of its input, 5 starts
    // the next, which ends reading it, and 6 the one after (the lines a run did not read go on
    // to the next run, its ends of input do not).
    await press('Ctrl+d');
    await typeText('5');
    await press('Enter');
    await press('Ctrl+d');
    await typeText('6');
    await press('Enter');
    await send('Fetch.continueRequest', {requestId});
    await send('Fetch.disable');
    const costabRuns = kTable + ended('costab', 0) + kTable + '5\n' + ended('costab', 0) +
                       kTable + '6\n' + ended('costab', 0);
    text = await awaitSince('costab after the failed load', at, costabRuns);
    check('costab loaded after a failure, Ctrl+D and lines typed while it loads', text,
          failedNote + costabRuns);
    // Up on the page's body is the browser's: it scrolls the page, the line stays as it is.
    await promptAfter('pwcalc after costab', () => choose('pwcalc'));
    const heading = await evaluate(`(() => {
      const r = document.querySelector('h1').getBoundingClientRect();
      return {x: r.left + 5, y: r.top + 5};
    })()`);
    await click(heading.x, heading.y);
    await press('ArrowUp');
    check('Up on the page\'s body', [await focused(), await byId('before', 'textContent')],
          ['', '']);
    await typeText('1');
    check('typed on the page\'s body', [await focused(), await byId('before', 'textContent')],
          ['keys', '1']);
    await press('Escape');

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
    check('the keys in the console after a copy, before a key is typed', await focused(), 'keys');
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
    check('Shift+Tab twice reaches the choice of program', await focused(), 'program');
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
    // The field holds the part of the line around the cursor, the line's end here.
    const held = await evaluate("document.getElementById('keys').value");
    expect('the field holds the end of a line of megabytes',
           held.length <= 4000 && held.endsWith('x\u0000\u0001\u001b\u007f\u00ff\ufffd\ud83d\ude00'),
           held.length + ' characters');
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
    // The rows the typed characters from `from` to `to` of the line take, and the row of the
    // text before the line.
    const rowsOfLine = (from, to) => evaluate(`(() => {
      const range = document.createRange();
      const text = document.getElementById('before').firstChild;
      range.setStart(text, ${from});
      range.setEnd(text, ${to});
      const rows = new Set([...range.getClientRects()].filter((r) => r.width > 0)
                               .map((r) => Math.round(r.top)));
      const last = document.getElementById('output').lastChild;
      const output = last.nodeType === 3 ? last : last.firstChild;
      const prompt = document.createRange();
      prompt.setStart(output, output.length - 3);
      prompt.setEnd(output, output.length - 2);
      return {rows: [...rows], promptRow: Math.round([...prompt.getClientRects()].pop().top)};
    })()`);
    const measure = () => evaluate(`(() => {
      const screen = document.getElementById('screen');
      const style = getComputedStyle(screen);
      return {rows: screen.getBoundingClientRect().height / parseFloat(style.lineHeight),
              columns: document.getElementById('lines').getBoundingClientRect().width /
                       (document.getElementById('cursor').getBoundingClientRect().width)};
    })()`);
    // A colour as the page computes it (a system colour in forced colours).
    const colour = (name) => evaluate(`(() => {
      const probe = document.createElement('span');
      probe.style.color = '${name}';
      document.body.appendChild(probe);
      const value = getComputedStyle(probe).color;
      probe.remove();
      return value;
    })()`);
    const cursorStyle = () => evaluate(`(() => {
      const s = getComputedStyle(document.getElementById('cursor'));
      return {shadow: s.boxShadow, background: s.backgroundColor, color: s.color};
    })()`);
    const tap = async (selector) => {
      const point = await evaluate(`(() => {
        const r = document.querySelector('${selector}').getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
      })()`);
      for (const type of ['touchStart', 'touchEnd']) {
        await send('Input.dispatchTouchEvent',
                   {type, touchPoints: type === 'touchEnd' ? [] : [point]});
      }
      await sleep(50);
    };
    for (const metrics of kScreens) {
      const size = metrics.width + 'x' + metrics.height;
      await send('Emulation.setDeviceMetricsOverride', metrics);
      await send('Emulation.setTouchEmulationEnabled', {enabled: metrics.mobile, maxTouchPoints: 5});
      await page.navigate();
      await awaitText('the prompt at ' + size, (t) => t.endsWith('x= '));
      inView(size + ' at the prompt', await layout(), metrics.width);
      const {rows, columns} = await measure();
      check(size + ': the console a whole number of rows high', Math.round(rows * 100) / 100,
            Math.round(rows));
      if (metrics.width >= 1024) {
        check(size + ': the console 80 columns wide', Math.round(columns * 10) / 10, 80);
        // A typed line wraps at the 80th column, the prompt where it was.
        await insertText('9'.repeat(80));
        const wrapped = await rowsOfLine(0, 77);
        check(size + ': a line typed at x= fills its row', wrapped.rows, [wrapped.promptRow]);
        const next = await rowsOfLine(77, 80);
        expect(size + ': the rest of the line on the next row',
               next.rows.length === 1 && next.rows[0] > wrapped.promptRow, JSON.stringify(next));
        await press('Escape');
      }
      await typeText('1,5');
      await press('Enter');
      await awaitText('the report at ' + size, (t) => t.endsWith(ended('pwcalc', 1)));
      // The module's name on one line, not split inside the word.
      const split = await evaluate(`(() => {
        const nodes = [...document.getElementById('output').childNodes];
        const node = nodes.reverse().find((n) => n.nodeType === 3 && n.data.includes('pwcalc.js'));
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
      if (metrics.width >= 1024) {
        // 80 characters typed at the start of a row stay on it.
        await insertText('8'.repeat(80));
        check(size + ': 80 characters typed on one row', (await rowsOfLine(0, 80)).rows.length, 1);
        await press('Escape');
      }
      check(size + ': the keys a phone lacks shown on a touch screen only',
            await evaluate("document.getElementById('phone-keys').offsetHeight > 0"),
            metrics.mobile);
      if (metrics.mobile) {
        const names = await evaluate(`[...document.querySelectorAll('#phone-keys button')]
            .map((b) => b.getAttribute('aria-label').split(':')[0])`);
        check(size + ': the phone\'s keys', names, ['Esc', 'Ctrl+C', 'Up', 'Down', 'Left', 'Right']);
        await tap('#phone-keys [data-key="ArrowUp"]');
        check(size + ': the phone\'s Up', await byId('before', 'textContent'), '1,5');
        await tap('#phone-keys [data-key="ArrowLeft"]');
        await tap('#phone-keys [data-key="ArrowLeft"]');
        await tap('#phone-keys [data-key="ArrowRight"]');
        check(size + ': the phone\'s Left and Right', await byId('keys', 'selectionStart'), 2);
        await tap('#phone-keys [data-key="Escape"]');
        check(size + ': the phone\'s Esc', await byId('before', 'textContent'), '');
        check(size + ': the focus after the phone\'s keys', await focused(), 'keys');
        at = await mark();
        await tap('#phone-keys [data-ctrl="true"]');
        await awaitSince(size + ': the phone\'s Ctrl+C', at,
                         '^C\n[costab interrupted by Ctrl+C; press Enter to run it again]\n');
        // The keyboard opened: the window's visible part shorter, the console fewer whole rows,
        // the cursor still in view.
        const open = {...metrics, height: Math.round(metrics.height * 0.55)};
        await send('Emulation.setDeviceMetricsOverride', open);
        await sleep(200);
        const shorter = await measure();
        check(size + ' with the keyboard open: whole rows', Math.round(shorter.rows * 100) / 100,
              Math.round(shorter.rows));
        expect(size + ' with the keyboard open: fewer rows', shorter.rows < rows,
               shorter.rows + ' rows, ' + rows + ' before');
        const l = await layout();
        expect(size + ' with the keyboard open: the cursor in view',
               l.cursorTop >= 0 && l.cursorBottom <= l.innerHeight, JSON.stringify(l));
      }
    }
    await send('Emulation.setTouchEmulationEnabled', {enabled: false});
    await send('Emulation.clearDeviceMetricsOverride');

    // ---- Forced colours (high contrast): the cursor and overtype's block in system colours ----
    await send('Emulation.setEmulatedMedia', {features: [{name: 'forced-colors', value: 'active'}]});
    await page.navigate();
    await awaitText('the prompt in forced colours', (t) => t.endsWith('x= '));
    await send('Emulation.setEmulatedMedia', {features: [
      {name: 'forced-colors', value: 'active'}, {name: 'prefers-reduced-motion', value: 'reduce'}]});
    const highlight = await colour('Highlight');
    expect('the insert cursor in Highlight', (await cursorStyle()).shadow.includes(highlight),
           JSON.stringify(await cursorStyle()) + ' ' + highlight);
    await press('Insert');
    check('overtype\'s block in Highlight and HighlightText', await cursorStyle(),
          {shadow: 'none', background: highlight, color: await colour('HighlightText')});
    await press('Insert');
    await send('Emulation.setEmulatedMedia', {features: []});

    // ---- Back from a manual page: the keys in the console, the status as it was ----
    // A browser of its own, served with files it may keep, so that the page comes back from
    // the back-forward cache as it was left: the focus on the link that was followed.
    const cachedPage = await open(siteDir, chromium, {cached: true});
    try {
      const text = cachedPage.screenText;
      const until = async (what, predicate) => {
        for (let i = 0; i < kPatienceMs / 20 && !predicate(await text()); ++i) await sleep(20);
        expect(what, predicate(await text()), (await text()).slice(-200));
      };
      await cachedPage.navigate();
      await until('the prompt before the manual page', (t) => t.endsWith('x= '));
      await cachedPage.evaluate(`window.addEventListener('pageshow',
          (event) => { window.shownFromCache = event.persisted; })`);
      const history = await cachedPage.send('Page.getNavigationHistory');
      await cachedPage.evaluate(`(() => {
        const link = document.querySelector('section a[href="pwcalc.html"]');
        link.focus();
        link.click();
      })()`);
      for (let i = 0; i < 200 &&
           !(await cachedPage.evaluate('location.pathname')).endsWith('pwcalc.html'); ++i) {
        await sleep(20);
      }
      await sleep(200);
      await cachedPage.send('Page.navigateToHistoryEntry',
                            {entryId: history.entries[history.currentIndex].id});
      await until('the prompt back from the manual page', (t) => t.endsWith('x= '));
      for (let i = 0; i < 50 && !(await cachedPage.evaluate('window.shownFromCache')); ++i) {
        await sleep(20);
      }
      check('the page back from the back-forward cache',
            await cachedPage.evaluate('window.shownFromCache'), true);
      await sleep(100);
      check('the keys back from the manual page',
            await cachedPage.evaluate('document.activeElement.id'), 'keys');
      check('the status back from the manual page', await cachedPage.evaluate(
          "document.getElementById('status').textContent + ' ' + " +
          "document.getElementById('keys-hint').textContent"),
            'pwcalc is running. ' + kTexts.pwcalc.waits[0]);
    } finally {
      await cachedPage.close();
    }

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
