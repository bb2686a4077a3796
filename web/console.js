// The page's console: joins the line editor (line_editor.js), the console's view
// (console_view.js) and the program's run (program_run.js), as a console window joins its
// keyboard, its screen and the program it runs. Keys typed before the program reads (while it
// loads, or after it has ended) are kept in order: after the end, a line entered starts the next
// run and is its first line. Nothing is stored: a reload starts afresh.
import {ConsoleView} from './console_view.js';
import {LineEditor} from './line_editor.js';
import {ProgramRun} from './program_run.js';

const byId = (id) => document.getElementById(id);
const keys = byId('keys');
const consoleBox = byId('console');
const choice = byId('program');
const status = byId('status');
const hint = byId('keys-hint');
const view = new ConsoleView({
  screen: byId('screen'),
  output: byId('output').appendChild(document.createTextNode('')),
  pending: byId('pending'),
  before: byId('before'),
  cursor: byId('cursor'),
  after: byId('after'),
});

let run = null;  // the program's run now, or the last one
const live = () => run !== null && !run.ended;

function say(state, what) {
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

// What the program waits for at each of its reads, in the page's words (programs.json).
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
  const current = new ProgramRun(name, {
    started: () => {
      consoleBox.removeAttribute('aria-busy');
      say(name + ' is running.', '');
    },
    read: (line, lineEnd) => {
      view.echo(line, lineEnd);
      showPending();
    },
    waits: (count) => say(name + ' is running.', waits[Math.min(count, waits.length - 1)]),
    write: (text) => view.write(text),
    exit: (code) => {
      view.note('[' + name + ' ended with exit code ' + code + '; press Enter to run it again]');
      ended(name + ' ended with exit code ' + code + '.');
      // The lines typed ahead that it did not read go on to the next run.
      const unread = current.unread();
      showPending();
      for (const entry of unread) enter(entry.line, entry.lineEnd);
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

const editor = new LineEditor({
  enter: enter,
  end: () => {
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
  change: () => view.showLine(editor.line, editor.cursor, editor.overtype),
});

// A key at the console: a scroll of the console, an edit of the line, or, for a key it does
// not use, the browser's own action (a character typed comes in as input).
function onKey(event) {
  if (event.isComposing) return;
  const scroll = LineEditor.actionOf(event, ConsoleView.keys);
  if (scroll !== null) {
    event.preventDefault();
    view.scroll(scroll);
    return;
  }
  const action = LineEditor.actionOf(event);
  if (action === null) return;
  // Ctrl+C on a selection copies it, as in a console window.
  if (action === 'interrupt' && !window.getSelection().isCollapsed) return;
  event.preventDefault();
  editor[action]();
}
keys.addEventListener('keydown', onKey);

const focusKeys = () => keys.focus({preventScroll: true});
// The keyboard goes on reaching the console after a click or a selection in it, and after a
// click elsewhere in the page for what is typed (the keys that move keep moving the page); it
// leaves the console only for a control the user moved to (the choice, a link, a button).
const kTyping = new Set(['enterLine', 'backspace', 'deleteForward', 'interrupt', 'endOfFileMark',
                         'endOrHandOver']);
document.addEventListener('keydown', (event) => {
  if (event.target === keys || event.isComposing) return;
  const inConsole = consoleBox.contains(event.target);
  if (!inConsole && event.target !== document.body) return;
  const action = LineEditor.actionOf(event);
  const typed = [...event.key].length === 1 && !event.metaKey && event.ctrlKey === event.altKey;
  const ours = inConsole ? action !== null || LineEditor.actionOf(event, ConsoleView.keys) !== null
                         : kTyping.has(action);
  if (!typed && !ours) return;
  if (action === 'interrupt' && !window.getSelection().isCollapsed) return;
  focusKeys();
  onKey(event);  // a character goes on into the input, which has the focus now
});
// After a copy of a selection, the keys go to the console again.
document.addEventListener('copy', () => {
  if (document.activeElement === document.body || consoleBox.contains(document.activeElement)) {
    setTimeout(focusKeys, 0);
  }
});

// Characters typed, pasted, composed or dropped in; the text area is only the way in, emptied
// at each input. A composition (an input method's) is taken when it is complete.
const takeKeys = () => {
  const text = keys.value;
  keys.value = '';
  if (text !== '') editor.type(text);
};
keys.addEventListener('input', (event) => {
  if (!event.isComposing) takeKeys();
});
keys.addEventListener('compositionend', takeKeys);
// A long paste is typed in at once: the text area would take seconds to lay out megabytes.
// A short one goes in as any paste does.
const kPastedInPlace = 4096;
keys.addEventListener('paste', (event) => {
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  if (text.length <= kPastedInPlace) return;
  event.preventDefault();
  editor.type(text);
});
// A click in the console types there; a drag selects its text for copying, as in a console.
consoleBox.addEventListener('click', () => {
  if (window.getSelection().isCollapsed) focusKeys();
});
// A program chosen runs at once, and the keys go to it.
choice.addEventListener('change', () => {
  start(choice.value);
  focusKeys();
});
byId('run').addEventListener('click', () => {
  start(choice.value);
  focusKeys();
});

view.showLine('', 0, false);
start(choice.value);
focusKeys();
