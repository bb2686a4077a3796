// The line a console window edits before the program reads it, as the Windows console edits it:
// the line, the cursor in it, insert or overtype, and the lines entered before (in memory only).
// It knows no page: keys come in as {key, code, ctrlKey, altKey, shiftKey, metaKey}, text as
// strings, the edits of a text field by their `inputType` (input()), and what the line becomes
// goes out through the calls it was made with:
//
//   enter(line, lineEnd)  a line for the program, with its line end (Enter) or without one
//                         (Ctrl+D on a line that is not empty)
//   endOfInput()          the end of the input (Ctrl+D on an empty line)
//   interrupt(line)       Ctrl+C, with the line as it was
//   change()              the line, the cursor or the mode changed

// What each key does: the page's one list of its keys. A key with ctrl: true is taken with Ctrl
// alone; Ctrl with Alt is AltGr on many layouts, which types a character, and is never taken as
// Ctrl. shift: false takes the key only without Shift (Shift+Insert pastes, as in a console
// window); a key without it is taken with Shift or without. typing: true marks the keys that
// edit or end the line: pressed where the page has the focus, not a control of its own, they go
// to the console, where the keys that move are left to the page.
const kKeys = [
  {key: 'Enter', action: 'enterLine', typing: true},
  {key: 'ArrowLeft', action: 'left'},
  {key: 'ArrowRight', action: 'right'},
  {key: 'ArrowLeft', ctrl: true, action: 'wordLeft'},
  {key: 'ArrowRight', ctrl: true, action: 'wordRight'},
  {key: 'Home', action: 'home'},
  {key: 'End', action: 'end'},
  {key: 'Backspace', action: 'backspace', typing: true},
  {key: 'Delete', action: 'deleteForward', typing: true},
  {key: 'Insert', shift: false, action: 'toggleOvertype'},
  {key: 'Escape', action: 'clear'},
  {key: 'ArrowUp', action: 'previous'},
  {key: 'ArrowDown', action: 'next'},
  {key: 'c', ctrl: true, action: 'interrupt', typing: true},
  {key: 'z', ctrl: true, action: 'endOfFileMark', typing: true},
  {key: 'd', ctrl: true, action: 'endOrHandOver', typing: true},
];

// The edits of a text field (`beforeinput`'s inputType) and what each does to the line; any
// other the field does itself, and the line becomes what the field then holds (adopt()).
const kEdits = {
  insertText: 'insert',
  insertReplacementText: 'insert',
  insertFromPaste: 'insert',
  insertFromDrop: 'insert',
  insertLineBreak: 'enterLine',
  insertParagraph: 'enterLine',
  deleteContentBackward: 'backspace',
  deleteContentForward: 'deleteForward',
  deleteWordBackward: 'deleteWordBackward',
  deleteWordForward: 'deleteWordForward',
};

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

// The table's entry for a key, or null.
function entryOf(event, table) {
  if (event.metaKey) return null;
  const ctrl = event.ctrlKey && !event.altKey;
  if (event.altKey && !ctrl) return null;
  const name = event.key.length === 1 ? event.key.toLowerCase() : event.key;
  for (const entry of table) {
    if (Boolean(entry.ctrl) !== ctrl) continue;
    if (entry.shift !== undefined && entry.shift !== Boolean(event.shiftKey)) continue;
    // A letter on a layout that is not Latin (Ctrl+С on a Russian one) by its place.
    if (entry.key === name || (ctrl && entry.key.length === 1 && !/^[\x00-\x7F]$/.test(name) &&
                               event.code === 'Key' + entry.key.toUpperCase())) {
      return entry;
    }
  }
  return null;
}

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
    const entry = entryOf(event, table);
    return entry === null ? null : entry.action;
  }

  // Whether a key edits or ends the line (typing: true in the table).
  static isTyping(event) {
    const entry = entryOf(event, kKeys);
    return entry !== null && Boolean(entry.typing);
  }

  // A key: true when the editor took it.
  key(event) {
    const action = LineEditor.actionOf(event);
    if (action === null) return false;
    this[action]();
    return true;
  }

  // An edit of a text field: its inputType, its text, and the part of the line it had selected
  // ([from, to), empty at the cursor). True when the editor made it; false for an edit it
  // leaves to the field.
  input(inputType, text = '', from = this.cursor, to = from) {
    const edit = kEdits[inputType];
    if (edit === undefined) return false;
    if (from !== to) {
      this.line = this.line.slice(0, from) + this.line.slice(to);
      this.cursor = from;
      if (edit !== 'insert' && edit !== 'enterLine') {
        this.calls.change();
        return true;
      }
    } else {
      this.cursor = this.whole(from);
    }
    if (edit === 'insert') {
      this.type(text || '');
    } else {
      this[edit]();
    }
    return true;
  }

  // The line as a text field holds it after an edit the field made itself (an input method's
  // composition, a keyboard's own correction): the part that changed is typed over, so that
  // line ends in it enter lines as typed ones do; the cursor where the field has it. The field
  // held the part [from, to) of the line (the whole line by default), and `cursor` is its place
  // in the field.
  adopt(value, cursor, from = 0, to = this.line.length) {
    const old = this.line.slice(from, to);
    if (value === old) {
      const at = this.whole(from + cursor);
      if (at !== this.cursor) this.moveTo(at);
      return;
    }
    let start = 0;
    while (start < old.length && start < value.length && old[start] === value[start]) ++start;
    let end = 0;
    while (end < old.length - start && end < value.length - start &&
           old[old.length - 1 - end] === value[value.length - 1 - end]) {
      ++end;
    }
    // Whole characters on both sides of the change.
    if (start > 0 && isLow(old.charCodeAt(start)) && isHigh(old.charCodeAt(start - 1))) --start;
    const after = old.length - end;
    if (end > 0 && isLow(old.charCodeAt(after)) && isHigh(old.charCodeAt(after - 1))) --end;
    const inserted = value.slice(start, value.length - end);
    const overtype = this.overtype;
    this.overtype = false;
    this.line = this.line.slice(0, from + start) + this.line.slice(to - end);
    this.cursor = from + start;
    this.type(inserted);
    this.overtype = overtype;
    if (!/[\r\n]/.test(inserted) && cursor >= 0 && cursor <= value.length) {
      this.moveTo(this.whole(from + cursor));
    }
  }

  // `at` moved back to the start of the character it is in.
  whole(at) {
    const clamped = Math.max(0, Math.min(at, this.line.length));
    return clamped > 0 && clamped < this.line.length && isLow(this.line.charCodeAt(clamped)) &&
                   isHigh(this.line.charCodeAt(clamped - 1)) ?
               clamped - 1 :
               clamped;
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
  wordStartBefore() {
    let at = this.cursor;
    while (at > 0 && isSpace(this.line[at - 1])) --at;
    while (at > 0 && !isSpace(this.line[at - 1])) --at;
    return at;
  }

  wordStartAfter() {
    let at = this.cursor;
    while (at < this.line.length && !isSpace(this.line[at])) ++at;
    while (at < this.line.length && isSpace(this.line[at])) ++at;
    return at;
  }

  wordLeft() { this.moveTo(this.wordStartBefore()); }

  wordRight() { this.moveTo(this.wordStartAfter()); }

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

  // A word deleted, as a phone's keyboard or Ctrl+Backspace in a text field asks.
  deleteWordBackward() {
    const at = this.wordStartBefore();
    this.line = this.line.slice(0, at) + this.line.slice(this.cursor);
    this.moveTo(at);
  }

  deleteWordForward() {
    this.line = this.line.slice(0, this.cursor) + this.line.slice(this.wordStartAfter());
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
      this.calls.endOfInput();
    } else {
      this.calls.enter(line, false);
    }
  }
}

LineEditor.keys = kKeys;
