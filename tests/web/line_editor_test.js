// The page's line editor (web/line_editor.js) and the view's scrollback (web/console_view.js),
// without a page, under Node's test runner:
//
//   node --test tests/web/line_editor_test.js
//
// Each case is a sequence of keys and text, and the lines it hands to the program.
'use strict';

const assert = require('assert');
const path = require('path');
const {pathToFileURL} = require('url');
const {before, describe, it} = require('node:test');

// The page's own ES modules, imported as the page's bundle imports them.
let LineEditor, ConsoleView;
before(async () => {
  const module = (name) => import(pathToFileURL(path.join(__dirname, '..', '..', 'web', name)));
  ({LineEditor} = await module('line_editor.js'));
  ({ConsoleView} = await module('console_view.js'));
});

// Key sequences as "12{Home}9{Enter}" (key_sequence.js), played on a new editor or on `editor`.
const sequences = require('./key_sequence.js');
const {keyOf} = sequences;
const play = (sequence, editor = undefined) => sequences.play(LineEditor, sequence, editor);

const kCases = [
  // Moving and inserting.
  ['Home, then a digit before the line', '12{Home}9{Enter}', ['912\r\n']],
  ['Left, then a digit inserted', '12{Left}3{Enter}', ['132\r\n']],
  ['End after Home', '12{Home}{End}3{Enter}', ['123\r\n']],
  ['Right at the end does nothing', '1{Right}{Right}2{Enter}', ['12\r\n']],
  ['Left at the start does nothing', '{Left}1{Home}{Left}2{Enter}', ['21\r\n']],
  // Deleting.
  ['Backspace before the cursor', '123{Left}{Bs}{Enter}', ['13\r\n']],
  ['Backspace at the start does nothing', '12{Home}{Bs}{Enter}', ['12\r\n']],
  ['Delete at the cursor', '123{Home}{Del}{Enter}', ['23\r\n']],
  ['Delete at the end does nothing', '12{Del}{Enter}', ['12\r\n']],
  ['Esc clears the line', '12{Esc}3{Enter}', ['3\r\n']],
  // Whole characters: one beyond the BMP is two UTF-16 units, and one character.
  ['Backspace takes a whole emoji', '1\u{1F600}{Bs}{Enter}', ['1\r\n']],
  ['Delete takes a whole emoji', '1\u{1F600}2{Left}{Left}{Del}{Enter}', ['12\r\n']],
  ['Left over an emoji', '\u{1F600}{Left}1{Enter}', ['1\u{1F600}\r\n']],
  ['Right over an emoji', '\u{1F600}2{Home}{Right}1{Enter}', ['\u{1F600}12\r\n']],
  // Insert switches to overtype and back.
  ['overtype replaces', '123{Home}{Ins}94{Enter}', ['943\r\n']],
  ['overtype past the end appends', '1{Home}{Ins}234{Enter}', ['234\r\n']],
  ['overtype replaces a whole emoji', '\u{1F600}2{Home}{Ins}1{Enter}', ['12\r\n']],
  ['Insert twice inserts again', '12{Home}{Ins}{Ins}9{Enter}', ['912\r\n']],
  // By word, as a console moves: to a word's start.
  ['Ctrl+Left to the word before', '12 34 56{C-Left}{C-Left}x{Enter}', ['12 x34 56\r\n']],
  ['Ctrl+Left over blanks', '12   {C-Left}x{Enter}', ['x12   \r\n']],
  ['Ctrl+Right to the next word', '12 34{Home}{C-Right}x{Enter}', ['12 x34\r\n']],
  ['Ctrl+Right at the last word to the end', '12 34{Home}{C-Right}{C-Right}x{Enter}',
   ['12 34x\r\n']],
  // The lines entered before, in memory.
  ['Up brings back the last line', '1{Enter}2{Enter}{Up}{Enter}', ['1\r\n', '2\r\n', '2\r\n']],
  ['Up twice, the one before', '1{Enter}2{Enter}{Up}{Up}{Enter}', ['1\r\n', '2\r\n', '1\r\n']],
  ['Up past the oldest stays', '1{Enter}{Up}{Up}{Up}{Enter}', ['1\r\n', '1\r\n']],
  ['Down back to the line typed', '1{Enter}3{Up}{Down}{Enter}', ['1\r\n', '3\r\n']],
  ['a recalled line edited', '12{Enter}{Up}{Bs}5{Enter}', ['12\r\n', '15\r\n']],
  ['no history: Up does nothing', '{Up}4{Enter}', ['4\r\n']],
  ['a repeated line is kept once', '1{Enter}1{Enter}2{Enter}{Up}{Up}{Enter}',
   ['1\r\n', '1\r\n', '2\r\n', '1\r\n']],
  ['an empty line is not kept', '1{Enter}{Enter}{Up}{Enter}', ['1\r\n', '\r\n', '1\r\n']],
  // Ctrl+C, Ctrl+Z, Ctrl+D.
  ['Ctrl+C drops the line and interrupts', '12{C-c}3{Enter}', ['12^C', '3\r\n']],
  ['Ctrl+C on a Russian layout', '12{C-с/C}', ['12^C']],
  ['Ctrl+Z types the end-of-file mark', '{C-z}{Enter}', ['\x1A\r\n']],
  ['Ctrl+D on an empty line ends the input', '{C-d}', [null]],
  ['Ctrl+D on a line hands it over without a line end', '1{C-d}', ['1']],
  ['after Ctrl+D the line goes on', '1{C-d}2{Enter}', ['1', '2\r\n']],
  ['Ctrl+D with Shift', '{C-D}', [null]],
  // Ctrl with Alt is AltGr: a character of the layout, never Ctrl.
  ['Ctrl+Alt+Z is not Ctrl+Z', '{C-A-z}1{Enter}', ['1\r\n']],
  ['Ctrl+Alt+D is not Ctrl+D', '1{C-A-d}{Enter}', ['1\r\n']],
  ['Ctrl+Alt+C is not Ctrl+C', '1{C-A-c}{Enter}', ['1\r\n']],
  ['Alt+Left is the browser\'s', '12{A-Left}3{Enter}', ['123\r\n']],
  // Pasted text: each line end enters the line.
  ['a paste of lines', '1\n2\r\n3\r4', ['1\r\n', '2\r\n', '3\r\n']],
  ['a paste in the middle of a line', '12{Left}a\nb{Enter}', ['1a2\r\n', 'b\r\n']],
  // Keys the table takes only without Shift, and keys held with Meta (Cmd): the browser's.
  ['Shift+Insert is the browser\'s paste, not overtype', '12{Home}{S-Ins}9{Enter}', ['912\r\n']],
  ['Shift+Left is Left', '12{S-Left}3{Enter}', ['132\r\n']],
  ['Meta+Left is not Left', '1{M-Left}2{Enter}', ['12\r\n']],
  ['an emoji typed in overtype replaces one character', '12{Home}{Ins}\u{1F600}{Enter}',
   ['\u{1F600}2\r\n']],
  // The history from its newest line again after a line is entered or cleared.
  ['Up after a recalled line was entered', '1{Enter}2{Enter}3{Enter}{Up}{Up}{Enter}{Up}{Enter}',
   ['1\r\n', '2\r\n', '3\r\n', '2\r\n', '2\r\n']],
  ['Up after Esc on a recalled line', '1{Enter}2{Enter}{Up}{Up}{Esc}{Up}{Enter}',
   ['1\r\n', '2\r\n', '2\r\n']],
  // The edits of a text field, as a phone's keyboard sends them (beforeinput's inputType).
  ['insertText', '<insertText:1><insertText:2>{Enter}', ['12\r\n']],
  ['insertText in overtype replaces', '12{Home}{Ins}<insertText:9>{Enter}', ['92\r\n']],
  ['deleteContentBackward', '123{Left}<deleteContentBackward>{Enter}', ['13\r\n']],
  ['deleteContentBackward takes a whole emoji', '1\u{1F600}<deleteContentBackward>{Enter}',
   ['1\r\n']],
  ['deleteContentBackward at the start', '1{Home}<deleteContentBackward>{Enter}', ['1\r\n']],
  ['deleteContentForward', '123{Home}<deleteContentForward>{Enter}', ['23\r\n']],
  ['deleteWordBackward', '12 34<deleteWordBackward>5{Enter}', ['12 5\r\n']],
  ['deleteWordBackward over blanks', '12 34  <deleteWordBackward>{Enter}', ['12 \r\n']],
  ['insertLineBreak enters the line', '12<insertLineBreak>', ['12\r\n']],
  ['insertParagraph enters the line', '12<insertParagraph>', ['12\r\n']],
  ['insertFromPaste of lines', '0<insertFromPaste:1\n2>3{Enter}', ['01\r\n', '23\r\n']],
  ['insertFromPaste in overtype replaces', '123{Home}{Ins}<insertFromPaste:9>{Enter}',
   ['923\r\n']],
];

describe('the line editor', () => {
  for (const [name, sequence, lines] of kCases) {
    it(name, () => assert.deepStrictEqual(play(sequence).handed, lines));
  }

  it('leaves the keys it does not use to the browser', () => {
    const {taken} = play('{Tab}{F5}{C-v}{C-a}{A-d}{Meta}{C-A-z}{Enter}');
    assert.deepStrictEqual(taken, [false, false, false, false, false, false, false, true]);
  });

  it('leaves to the field the edits it does not make, and Shift+Insert', () => {
    const {taken, handed} = play('1<insertCompositionText:2><historyUndo>{S-Ins}{Enter}');
    assert.deepStrictEqual(taken, [false, false, false, true]);
    assert.deepStrictEqual(handed, ['1\r\n']);
  });

  it('replaces the part of the line the field had selected', () => {
    const {editor, handed} = play('1234');
    assert.strictEqual(editor.input('insertText', '9', 1, 3), true);
    assert.deepStrictEqual([editor.line, editor.cursor], ['194', 2]);
    editor.input('deleteContentBackward', '', 0, 2);
    assert.deepStrictEqual([editor.line, editor.cursor], ['4', 0]);
    editor.input('insertLineBreak', '', 0, 1);
    assert.deepStrictEqual(handed, ['\r\n']);
  });

  it('takes the line as the field holds it after an edit of the field\'s own', () => {
    // An input method's composition, committed in the middle of the line.
    const {editor, handed} = play('12{Left}');
    editor.adopt('1\u3042\u3044' + '2', 3);
    assert.deepStrictEqual([editor.line, editor.cursor], ['1\u3042\u30442', 3]);
    // A tap or a screen reader's move: the cursor only, on a whole character.
    editor.adopt('1\u3042\u30442', 0);
    assert.strictEqual(editor.cursor, 0);
    play('\u{1F600}', editor);
    editor.adopt(editor.line, 1);
    assert.strictEqual(editor.cursor, 0, 'never inside an emoji');
    // In overtype, what the field inserted is inserted; a line end in it enters the line.
    play('{End}{Ins}', editor);
    editor.adopt(editor.line + 'x\ny', editor.line.length + 3);
    assert.deepStrictEqual(handed, ['\u{1F600}1\u3042\u30442x\r\n']);
    assert.deepStrictEqual([editor.line, editor.cursor, editor.overtype], ['y', 1, true]);
    // An emoji that replaces another one sharing its first unit: both whole.
    const other = play('a\u{1F600}b').editor;
    other.adopt('a\u{1F601}b', 3);
    assert.deepStrictEqual([other.line, other.cursor], ['a\u{1F601}b', 3]);
    other.backspace();
    assert.strictEqual(other.line, 'ab');
  });

  it('takes a field\'s edit of the part of a long line it holds', () => {
    const {editor} = play('abcdef{Left}{Left}{Left}');
    // The field holds "cde" (from 2 to 5), its cursor after the c; an X composed there.
    editor.adopt('cXde', 2, 2, 5);
    assert.deepStrictEqual([editor.line, editor.cursor], ['abcXdef', 4]);
    editor.adopt('cXde', 0, 2, 6);
    assert.strictEqual(editor.cursor, 2, 'the part held unchanged: only the cursor moves');
    editor.adopt('cXd', 3, 2, 6);
    assert.deepStrictEqual([editor.line, editor.cursor], ['abcXdf', 5]);
  });

  it('marks the keys that edit or end the line as typing', () => {
    const typing = LineEditor.keys.filter((entry) => entry.typing).map((entry) => entry.action);
    assert.deepStrictEqual(typing, ['enterLine', 'backspace', 'deleteForward', 'interrupt',
                                    'endOfFileMark', 'endOrHandOver']);
    assert.strictEqual(LineEditor.isTyping(keyOf('Enter')), true);
    assert.strictEqual(LineEditor.isTyping(keyOf('Up')), false);
    assert.strictEqual(LineEditor.isTyping(keyOf('M-Bs')), false);
  });

  it('keeps the cursor on whole characters', () => {
    const {editor} = play('a\u{1F600}b{Left}{Left}');
    assert.strictEqual(editor.cursor, 1);
    play('{Right}', editor);
    assert.strictEqual(editor.cursor, 3);
  });

  it('shows the line being typed again after Down', () => {
    const {editor} = play('1{Enter}23{Up}');
    assert.strictEqual(editor.line, '1');
    play('{Down}', editor);
    assert.strictEqual(editor.line, '23');
    assert.strictEqual(editor.cursor, 2);
  });

  it('keeps the last 50 lines', () => {
    let sequence = '';
    for (let i = 0; i < 60; ++i) sequence += i + '{Enter}';
    const {editor} = play(sequence + '{Up}'.repeat(70));
    assert.strictEqual(editor.line, '10');
  });

  it('takes a line of megabytes whole', () => {
    const long = '1' + ' x'.repeat(2 * 1024 * 1024);
    assert.deepStrictEqual(play(long + '{Bs}{Enter}').handed, [long.slice(0, -1) + '\r\n']);
  });
});

// The view, on stand-ins for its elements: text nodes and elements with children.
class FakeText {
  constructor(data) { this.nodeType = 3; this.data = data; }
  get length() { return this.data.length; }
  get textContent() { return this.data; }
  appendData(text) { this.data += text; }
  deleteData(at, count) { this.data = this.data.slice(0, at) + this.data.slice(at + count); }
}
class FakeElement {
  constructor(document) {
    this.nodeType = 1;
    this.ownerDocument = document;
    this.childNodes = [];
    this.className = '';
    this.classList = {toggle() {}};
  }
  get firstChild() { return this.childNodes[0] ?? null; }
  get lastChild() { return this.childNodes[this.childNodes.length - 1] ?? null; }
  appendChild(node) { this.childNodes.push(node); return node; }
  removeChild(node) { this.childNodes.splice(this.childNodes.indexOf(node), 1); return node; }
  get textContent() { return this.childNodes.map((node) => node.textContent).join(''); }
  set textContent(text) { this.childNodes = text === '' ? [] : [new FakeText(text)]; }
}
const fakeDocument = {
  createElement() { return new FakeElement(fakeDocument); },
  createTextNode(text) { return new FakeText(text); },
};
function fakeView() {
  const element = () => new FakeElement(fakeDocument);
  const screen = {scrollTop: 0, scrollHeight: 1000, clientHeight: 100};
  return new ConsoleView({screen, output: element(), pending: element(), before: element(),
                          cursor: element(), after: element(), log: element()});
}
const heard = (view) => view.log.childNodes.map((entry) => entry.textContent);

describe('the console view', () => {
  it('keeps at most the scrollback\'s cap, the newest text', () => {
    const view = fakeView();
    const line = 'y'.repeat(999);
    view.write('the first line\n');
    for (let i = 0; i < 400; ++i) view.echo(line + i, true);
    const kept = view.text();
    assert.ok(kept.length >= ConsoleView.scrollback && kept.length <= ConsoleView.scrollback * 1.25,
              'the scrollback keeps ' + kept.length + ' characters');
    assert.ok(kept.endsWith(line + '399\n'));
    assert.strictEqual(kept, view.text().slice(-kept.length));
    assert.strictEqual(view.kept, kept.length);
  });

  it('shows a long line shortened, control characters in caret form', () => {
    const view = fakeView();
    view.echo('1' + 'x'.repeat(10000) + '\x00\x1b\x7f', true);
    assert.match(view.text(), /^1x+ \u2026\[\d+ more characters\]\u2026 x+\^@\^\[\^\?\n$/);
    assert.ok(view.text().length < 2200);
  });

  it('shortens a line only past its length shown, and counts what it leaves out', () => {
    const view = fakeView();
    const whole = 'x'.repeat(ConsoleView.shownOfLine);
    view.echo(whole, true);
    assert.strictEqual(view.text(), whole + '\n');
    view.echo('y'.repeat(ConsoleView.shownOfLine + 1), true);
    // The first 1,900 and the last 80 shown, the 21 between them counted.
    assert.ok(view.text().endsWith('y \u2026[21 more characters]\u2026 ' + 'y'.repeat(80) + '\n'),
              view.text().slice(-150));
  });

  it('shows the newest of the lines typed ahead past the scrollback\'s cap', () => {
    const view = fakeView();
    const lines = [];
    for (let i = 0; i < 150; ++i) lines.push({line: 'z'.repeat(1990) + String(i).padStart(4, '0'), lineEnd: true});
    lines.push({line: 'the newest', lineEnd: false});
    view.showPending(lines);
    const text = view.pending.textContent;
    assert.strictEqual(text.length, ConsoleView.scrollback);
    assert.ok(text.endsWith('0149\nthe newest'), text.slice(-30));
  });

  it('draws the cursor on the character where the edit happens', () => {
    const view = fakeView();
    view.showLine('1\u{1F600}2', 1, false);
    const parts = () => [view.before.textContent, view.cursor.textContent, view.after.textContent];
    assert.deepStrictEqual(parts(), ['1', '\u{1F600}', '2']);
    view.showLine('12', 2, false);
    assert.deepStrictEqual(parts(), ['12', '', '']);
  });

  it('finds the place in the line of a tap in it', () => {
    const view = fakeView();
    // "1^A2" shown for 1, byte 1, 2: a tap after the caret form is after the byte.
    view.showLine('1\x012' + '\u{1F600}9', 3, false);
    assert.strictEqual(view.placeOf(view.before, 0), 0);
    assert.strictEqual(view.placeOf(view.before, 1), 1);
    assert.strictEqual(view.placeOf(view.before, 3), 2);
    assert.strictEqual(view.placeOf(view.before, 4), 3);
    assert.strictEqual(view.placeOf(view.cursor, 1), 3);
    assert.strictEqual(view.placeOf(view.after, 1), 6);
    assert.strictEqual(view.placeOf(view.output, 0), -1);
  });

  it('gives the screen reader each line written once, in order, its prompt when it waits', () => {
    const view = fakeView();
    view.write('first\r\nsec');
    view.write('ond\r\nx= ');
    assert.deepStrictEqual(heard(view), ['first', 'second']);
    view.waits();
    view.echo('1', true);
    view.write('y= 6\r\n');
    view.waits();
    view.note('[ended]');
    assert.deepStrictEqual(heard(view), ['first', 'second', 'x= ', 'y= 6', '[ended]']);
    // A prompt answered by a line typed ahead is heard with it.
    view.write('x= ');
    view.echo('2', true);
    assert.deepStrictEqual(heard(view).slice(-1), ['x= 2']);
    for (let i = 0; i < 300; ++i) view.write(i + '\n');
    assert.strictEqual(heard(view).length, 100);
    assert.strictEqual(heard(view)[99], '299');
  });
});
