// The page's console: joins the line editor (line_editor.js), the console's view
// (console_view.js) and the program's run (program_run.js), as a console window joins its
// keyboard, its screen and the program it runs. Keys typed before the program reads (while the
// page or the program loads, or after it has ended) are kept in order: after the end, a line
// entered starts the next run and is its first line. Nothing is stored: a reload starts afresh.
//
// The keys come in by one text field, #keys, at the cursor. It holds the line being edited as
// its value and the cursor as its selection, as CodeMirror's hidden text area holds the text
// around its cursor, so that a phone's keyboard, an input method, a screen reader and the
// browser's own editing see the line as it is; the line editor decides what each key and each
// edit does, and the field is written again from the editor after each.
import {ConsoleView} from './console_view.js';
import {LineEditor} from './line_editor.js';
import {ProgramRun} from './program_run.js';

const byId = (id) => document.getElementById(id);
const keys = byId('keys');
const consoleBox = byId('console');
const screen = byId('screen');
const choice = byId('program');
const status = byId('status');
const hint = byId('keys-hint');
const phoneKeys = byId('phone-keys');

// What the field held before this script ran: keys typed while the page loaded.
const typedAhead = keys.value;
keys.value = '';
consoleBox.classList.add('ready');

const view = new ConsoleView({
  screen,
  output: byId('output'),
  pending: byId('pending'),
  before: byId('before'),
  cursor: byId('cursor'),
  after: byId('after'),
  log: byId('log'),
});

let run = null;  // the program's run now, or the last one
const live = () => run !== null && !run.ended;

// The status line: the state, and what the user can do now.
let said = ['', ''];
function say(state, what) {
  said = [state, what];
  status.textContent = state;
  hint.textContent = what;
}

// The lines typed ahead, shown once the task that entered them is done.
let pendingShown = true;
function showPending() {
  if (!pendingShown) return;
  pendingShown = false;
  queueMicrotask(() => {
    pendingShown = true;
    view.showPending(live() ? run.unread() : []);
  });
}

// What the program waits for at each of its requests, in the page's words (programs.json).
function waitsOf(name) {
  return JSON.parse(choice.querySelector('option[value="' + name + '"]').dataset.waits);
}

function ended(state) {
  say(state, 'Press Enter to run ' + choice.value + ' again.');
}

function start(name) {
  if (live()) {
    run.stop();
    view.note('[' + run.name + ' stopped]');
  }
  const waits = waitsOf(name);
  // The end of a run: the lines typed ahead that it did not read go on to the next run.
  const over = (current) => {
    const unread = current.unread();
    showPending();
    for (const entry of unread) enter(entry.line, entry.lineEnd);
  };
  const current = new ProgramRun(name, {
    started: () => {
      consoleBox.removeAttribute('aria-busy');
      say(name + ' is running.', '');
    },
    read: (line, lineEnd) => {
      view.echo(line, lineEnd);
      showPending();
    },
    waits: (request) => {
      view.waits();
      say(name + ' is running.', waits[Math.min(request, waits.length - 1)]);
    },
    write: (text) => view.write(text),
    exit: (code) => {
      view.note('[' + name + ' ended with exit code ' + code + '; press Enter to run it again]');
      ended(name + ' ended with exit code ' + code + '.');
      over(current);
    },
    aborted: (what) => {
      view.note('[' + name + ' was stopped by its run-time: ' + what +
                '; press Enter to run it again]');
      ended(name + ' was stopped by its run-time.');
      over(current);
    },
    failed: (why) => {
      consoleBox.removeAttribute('aria-busy');
      view.note('[' + why + '; press Enter to try again]');
      ended(why + '.');
      showPending();
    },
  });
  run = current;
  consoleBox.setAttribute('aria-busy', 'true');
  say('Loading ' + name + '\u2026', 'Keys typed now are kept for it.');
}

// A line entered: to the program, or, when none runs, the start of the next run and its first
// line (an empty one only starts it).
function enter(line, lineEnd) {
  if (!live()) {
    start(choice.value);
    if (line === '') return;
  }
  run.hand(line, lineEnd);
  showPending();
}

// The field written again from the editor: the line and the cursor (not while an input method
// composes in it). It holds a line of up to kWhole units whole, and of a longer one (a paste of
// megabytes) the part around the cursor, since a field takes a second to lay out megabytes.
const kWhole = 20000;
const kAround = 2000;
let composing = false;
let held = {from: 0, to: 0, text: ''};  // the part of the line the field holds
function mirror() {
  if (composing) return;
  const line = editor.line;
  const at = editor.cursor;
  let from = 0, to = line.length;
  if (line.length > kWhole) {
    from = editor.whole(Math.max(0, at - kAround));
    to = editor.whole(Math.min(line.length, at + kAround));
  }
  const text = line.slice(from, to);
  if (keys.value !== text) keys.value = text;
  held = {from, to, text};
  const place = at - from;
  if (keys.selectionStart !== place || keys.selectionEnd !== place) {
    keys.setSelectionRange(place, place);
  }
}
// Whether the field changed what it holds itself.
const fieldChanged = () => keys.value !== held.text;

const editor = new LineEditor({
  enter,
  endOfInput: () => {
    if (!live()) return;
    run.hand(null);
    showPending();
  },
  // As a console window does: ^C, and the program ends; what was typed ahead goes with it.
  interrupt: (line) => {
    view.echo(line + '^C', true);
    if (live()) {
      run.stop();
      view.note('[' + run.name + ' interrupted by Ctrl+C; press Enter to run it again]');
      ended(run.name + ' was interrupted by Ctrl+C.');
    }
    showPending();
  },
  change: () => {
    view.showLine(editor.line, editor.cursor, editor.overtype);
    mirror();
  },
});

// Text selected in the console or in the field: Ctrl+C then copies it, as in a console window.
const selected = () =>
  !window.getSelection().isCollapsed || keys.selectionStart !== keys.selectionEnd;

// The line as the field holds it, when the field changed it itself.
const adopt = () => editor.adopt(keys.value, keys.selectionStart, held.from, held.to);

// A key at the console: a scroll of the console, an edit of the line, or, for a key it does
// not use, the browser's own action (a character typed comes in as an edit of the field).
function onKey(event) {
  if (event.isComposing || composing) return;
  const scroll = LineEditor.actionOf(event, ConsoleView.keys);
  if (scroll !== null) {
    event.preventDefault();
    view.scroll(scroll);
    return;
  }
  const action = LineEditor.actionOf(event);
  if (action === null) return;
  if (action === 'interrupt' && selected()) return;
  event.preventDefault();
  if (fieldChanged()) adopt();
  editor[action]();
}
keys.addEventListener('keydown', onKey);

const focusKeys = () => {
  if (document.activeElement !== keys) keys.focus({preventScroll: true});
};
// The keyboard goes on reaching the console after a click or a selection in it, and after a
// click elsewhere in the page for what is typed (the keys that move keep moving the page); it
// leaves the console only for a control the user moved to (the choice, a link, a button).
document.addEventListener('keydown', (event) => {
  if (event.target === keys || event.isComposing) return;
  const inConsole = consoleBox.contains(event.target);
  if (!inConsole && event.target !== document.body) return;
  const typed = [...event.key].length === 1 && !event.metaKey && event.ctrlKey === event.altKey;
  const ours = inConsole ? LineEditor.actionOf(event) !== null ||
                               LineEditor.actionOf(event, ConsoleView.keys) !== null :
                           LineEditor.isTyping(event);
  if (!typed && !ours) return;
  if (LineEditor.actionOf(event) === 'interrupt' && selected()) return;
  focusKeys();
  onKey(event);  // a character goes on into the field, which has the focus now
});
// After a copy, the keys go to the console again.
document.addEventListener('copy', () => {
  if (document.activeElement === document.body || consoleBox.contains(document.activeElement)) {
    setTimeout(focusKeys, 0);
  }
});

// The edits of the field: each one the editor knows it makes itself (typed text, a phone
// keyboard's delete, Enter, a paste), from the field's selection; any other (an input method's
// composition, an edit the browser does not let the page cancel) the field makes, and the line
// becomes what the field holds.
keys.addEventListener('beforeinput', (event) => {
  if (event.isComposing || composing || !event.cancelable) return;
  if (fieldChanged()) adopt();
  const text = event.data ?? (event.dataTransfer ? event.dataTransfer.getData('text/plain') : '');
  if (editor.input(event.inputType, text, held.from + keys.selectionStart,
                   held.from + keys.selectionEnd)) {
    event.preventDefault();
  }
});
keys.addEventListener('input', (event) => {
  if (event.isComposing || composing) {
    // The composition shown as it is composed.
    view.showLine(editor.line.slice(0, held.from) + keys.value + editor.line.slice(held.to),
                  held.from + keys.selectionEnd, editor.overtype);
    return;
  }
  adopt();
});
keys.addEventListener('compositionstart', () => { composing = true; });
keys.addEventListener('compositionend', () => {
  composing = false;
  adopt();
  mirror();
});
// A paste of any length goes in as typed, its line ends entering lines, in one edit (the field
// would take seconds to lay out megabytes pasted into it).
keys.addEventListener('paste', (event) => {
  if (!event.clipboardData) return;
  event.preventDefault();
  if (fieldChanged()) adopt();
  editor.input('insertFromPaste', event.clipboardData.getData('text/plain'),
               held.from + keys.selectionStart, held.from + keys.selectionEnd);
});
// The cursor moved in the field by the browser (a screen reader, a phone's keyboard, a tap).
document.addEventListener('selectionchange', () => {
  if (document.activeElement !== keys || composing || fieldChanged()) return;
  const at = held.from + keys.selectionStart;
  if (keys.selectionStart === keys.selectionEnd && at !== editor.cursor) {
    editor.moveTo(editor.whole(at));
  }
});

// The place of the text under a point: {node, offset}, or null.
function caretAt(x, y) {
  if (document.caretPositionFromPoint) {
    const place = document.caretPositionFromPoint(x, y);
    return place && {node: place.offsetNode, offset: place.offset};
  }
  if (document.caretRangeFromPoint) {
    const range = document.caretRangeFromPoint(x, y);
    return range && {node: range.startContainer, offset: range.startOffset};
  }
  return null;
}

// A click in the console types there, and a click (a tap) in the line moves the cursor to it; a
// drag selects the console's text for copying, as in a console.
consoleBox.addEventListener('click', (event) => {
  if (!window.getSelection().isCollapsed && document.activeElement !== keys) return;
  restoreKeys();
  focusKeys();
  const place = caretAt(event.clientX, event.clientY);
  if (place === null || place.node === null) return;
  const element = place.node.nodeType === 3 ? place.node.parentElement : place.node;
  const at = view.placeOf(element, place.offset);
  if (at >= 0) editor.moveTo(editor.whole(at));
});
// A right click where no text is selected opens the field's own context menu, with its Paste:
// the field goes under the pointer for it, as xterm.js moves its text area, and back at the
// cursor with the next key or click.
function restoreKeys() {
  if (!keys.classList.contains('under-pointer')) return;
  keys.classList.remove('under-pointer');
  keys.style.left = keys.style.top = '';
}
consoleBox.addEventListener('mousedown', (event) => {
  if (event.button === 0) restoreKeys();
  if (event.button !== 2 || !window.getSelection().isCollapsed) return;
  event.preventDefault();  // the focus stays in the field
  keys.classList.add('under-pointer');
  keys.style.left = event.clientX - 16 + 'px';
  keys.style.top = event.clientY - 16 + 'px';
  focusKeys();
});
keys.addEventListener('keydown', restoreKeys);
keys.addEventListener('input', restoreKeys);
keys.addEventListener('blur', restoreKeys);

// The row of the keys a phone's keyboard lacks: each button is its key, as the key table has it,
// and the focus (and the phone's keyboard) stays in the console.
for (const button of phoneKeys.querySelectorAll('button')) {
  button.addEventListener('mousedown', (event) => event.preventDefault());
  button.addEventListener('click', () => {
    focusKeys();
    onKey({key: button.dataset.key, code: '', ctrlKey: button.dataset.ctrl === 'true',
           altKey: false, shiftKey: false, metaKey: false, isComposing: false,
           preventDefault() {}});
  });
}

// A program chosen runs at once, and the keys go to it.
choice.addEventListener('change', () => {
  start(choice.value);
  focusKeys();
});
byId('run').addEventListener('click', () => {
  start(choice.value);
  focusKeys();
});

// The console a whole number of rows high, as many as the window has room for beside the page's
// head and the lines under it (the phone's keyboard, when it is open, taken off the window).
function fit() {
  const height = window.visualViewport ? window.visualViewport.height : window.innerHeight;
  const rem = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const room = height - 10 * rem - phoneKeys.offsetHeight;
  const rows = Math.max(6, Math.min(25, Math.floor(room / view.lineHeight())));
  screen.style.setProperty('--rows', rows);
  screen.classList.add('fitted');
  view.follow();
}
if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
window.addEventListener('resize', fit);
fit();

// Shown again from the browser's back-forward cache: the keys go to the console, and the status
// says again what the program waits for.
window.addEventListener('pageshow', (event) => {
  if (!event.persisted) return;
  focusKeys();
  const [state, what] = said;
  say('', '');
  requestAnimationFrame(() => say(state, what));
});

view.showLine('', 0, false);
start(choice.value);
if (document.activeElement === document.body || document.activeElement === keys) focusKeys();
if (typedAhead !== '') editor.type(typedAhead);
