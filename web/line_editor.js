// The line a console window edits before the program reads it, as the Windows console edits it:
// the line, the cursor in it, insert or overtype, and the lines entered before (in memory only).
// It knows no page: keys come in as {key, code, ctrlKey, altKey, metaKey}, text as strings, and
// what the line becomes goes out through the calls it was made with:
//
//   enter(line, lineEnd)  a line for the program, with its line end (Enter) or without one
//                         (Ctrl+D on a line that is not empty)
//   end()                 the end of the input (Ctrl+D on an empty line)
//   interrupt(line)       Ctrl+C, with the line as it was
//   change()              the line, the cursor or the mode changed

// What each key does. A key with ctrl: true is taken with Ctrl alone; Ctrl with Alt is AltGr
// on many layouts, which types a character, and is never taken as Ctrl.
const kKeys = [
  {key: 'Enter', action: 'enterLine'},
  {key: 'ArrowLeft', action: 'left'},
  {key: 'ArrowRight', action: 'right'},
  {key: 'ArrowLeft', ctrl: true, action: 'wordLeft'},
  {key: 'ArrowRight', ctrl: true, action: 'wordRight'},
  {key: 'Home', action: 'home'},
  {key: 'End', action: 'end'},
  {key: 'Backspace', action: 'backspace'},
  {key: 'Delete', action: 'deleteForward'},
  {key: 'Insert', action: 'toggleOvertype'},
  {key: 'Escape', action: 'clear'},
  {key: 'ArrowUp', action: 'previous'},
  {key: 'ArrowDown', action: 'next'},
  {key: 'c', ctrl: true, action: 'interrupt'},
  {key: 'z', ctrl: true, action: 'endOfFileMark'},
  {key: 'd', ctrl: true, action: 'endOrHandOver'},
];

// The most lines the history keeps, as a console window's default buffer.
const kHistory = 50;

// The length in UTF-16 units of the character that starts at `at`, or that ends at `at`.
function isHigh(unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
function isLow(unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
function lengthAfter(text, at) {
  return isHigh(text.charCodeAt(at)) && isLow(text.charCodeAt(at + 1)) ? 2 : 1;
}
function lengthBefore(text, at) {
  return at >= 2 && isLow(text.charCodeAt(at - 1)) && isHigh(text.charCodeAt(at - 2)) ? 2 : 1;
}
const isSpace = (c) => c === ' ' || c === '\t';

export class LineEditor {
  constructor(calls) {
    this.calls = calls;
    this.line = '';
    this.cursor = 0;         // in UTF-16 units, never inside a character
    this.overtype = false;
    this.history = [];
    this.recalled = -1;      // the history's line shown, or -1: the line being typed
    this.draft = '';         // the line being typed while the history is shown
  }

  // The action a key takes in a table of keys (the editor's own by default), or null.
  static actionOf(event, table = kKeys) {
    if (event.metaKey) return null;
    const ctrl = event.ctrlKey && !event.altKey;
    if (event.altKey && !ctrl) return null;
    const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
    for (const entry of table) {
      if (Boolean(entry.ctrl) !== ctrl) continue;
      // A letter on a layout that is not Latin (Ctrl+С on a Russian one) by its place.
      if (entry.key === name || (ctrl && entry.key.length === 1 && !/^[\x00-\x7F]$/.test(name) &&
                                 event.code === 'Key' + entry.key.toUpperCase())) {
        return entry.action;
      }
    }
    return null;
  }

  // A key: true when the editor took it.
  key(event) {
    const action = LineEditor.actionOf(event);
    if (action === null) return false;
    this[action]();
    return true;
  }

  // Text typed or pasted at the cursor; each line end in it enters the line.
  type(text) {
    const lines = text.split(/\r\n|\n|\r/);
    for (let i = 0; i < lines.length; ++i) {
      this.insert(lines[i]);
      if (i + 1 < lines.length) this.enterLine();
    }
    this.calls.change();
  }

  insert(text) {
    if (text === '') return;
    let end = this.cursor;
    if (this.overtype) {
      // As many characters as typed, whole ones.
      for (let i = 0; i < text.length && end < this.line.length; i += lengthAfter(text, i)) {
        end += lengthAfter(this.line, end);
      }
    }
    this.line = this.line.slice(0, this.cursor) + text + this.line.slice(end);
    this.cursor += text.length;
  }

  setLine(line) {
    this.line = line;
    this.cursor = line.length;
    this.calls.change();
  }

  moveTo(at) {
    this.cursor = at;
    this.calls.change();
  }

  enterLine() {
    const line = this.line;
    if (line !== '' && this.history[this.history.length - 1] !== line) {
      this.history.push(line);
      if (this.history.length > kHistory) this.history.shift();
    }
    this.forget();
    this.calls.enter(line, true);
  }

  // The line as typed is gone; the history shows from its newest line again.
  forget() {
    this.line = '';
    this.cursor = 0;
    this.recalled = -1;
    this.draft = '';
    this.calls.change();
  }

  left() {
    if (this.cursor > 0) this.moveTo(this.cursor - lengthBefore(this.line, this.cursor));
  }

  right() {
    if (this.cursor < this.line.length) {
      this.moveTo(this.cursor + lengthAfter(this.line, this.cursor));
    }
  }

  // To the start of the word before the cursor, or of the next word, as a console moves.
  wordLeft() {
    let at = this.cursor;
    while (at > 0 && isSpace(this.line[at - 1])) --at;
    while (at > 0 && !isSpace(this.line[at - 1])) --at;
    this.moveTo(at);
  }

  wordRight() {
    let at = this.cursor;
    while (at < this.line.length && !isSpace(this.line[at])) ++at;
    while (at < this.line.length && isSpace(this.line[at])) ++at;
    this.moveTo(at);
  }

  home() { this.moveTo(0); }

  end() { this.moveTo(this.line.length); }

  backspace() {
    if (this.cursor === 0) return;
    const at = this.cursor - lengthBefore(this.line, this.cursor);
    this.line = this.line.slice(0, at) + this.line.slice(this.cursor);
    this.moveTo(at);
  }

  deleteForward() {
    if (this.cursor >= this.line.length) return;
    this.line = this.line.slice(0, this.cursor) +
                this.line.slice(this.cursor + lengthAfter(this.line, this.cursor));
    this.calls.change();
  }

  toggleOvertype() {
    this.overtype = !this.overtype;
    this.calls.change();
  }

  clear() {
    this.recalled = -1;
    this.setLine('');
  }

  previous() {
    if (this.history.length === 0 || this.recalled === 0) return;
    if (this.recalled < 0) {
      this.draft = this.line;
      this.recalled = this.history.length;
    }
    --this.recalled;
    this.setLine(this.history[this.recalled]);
  }

  next() {
    if (this.recalled < 0) return;
    ++this.recalled;
    if (this.recalled < this.history.length) {
      this.setLine(this.history[this.recalled]);
    } else {
      this.recalled = -1;
      this.setLine(this.draft);
    }
  }

  interrupt() {
    const line = this.line;
    this.forget();
    this.calls.interrupt(line);
  }

  // Ctrl+Z: the character a Windows console reads as the end of the input; shown as ^Z.
  endOfFileMark() { this.type('\x1A'); }

  // Ctrl+D: the end of the input on an empty line; otherwise the line without a line end,
  // and the program reads on.
  endOrHandOver() {
    const line = this.line;
    this.forget();
    if (line === '') {
      this.calls.end();
    } else {
      this.calls.enter(line, false);
    }
  }
}
