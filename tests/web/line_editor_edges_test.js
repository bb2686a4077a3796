// The page's line editor (web/line_editor.js) at the edges its own table of cases leaves open,
// each a behaviour a user meets that a mutation of the editor changed and no test saw
// (tests/web/mutation/run.sh): under Node's test runner,
//
//   node --test tests/web/line_editor_edges_test.js
//
// Each case is a sequence of keys and text, as in line_editor_test.js, and the lines it hands to
// the program.
'use strict';

const assert = require('assert');
const path = require('path');
const {pathToFileURL} = require('url');
const {before, describe, it} = require('node:test');

// The page's own ES modules, imported as the page's bundle imports them.
let LineEditor;
before(async () => {
  const module = (name) => import(pathToFileURL(path.join(__dirname, '..', '..', 'web', name)));
  ({LineEditor} = await module('line_editor.js'));
});

// Key sequences as "12{Home}9{Enter}" (key_sequence.js), played on a new editor or on `editor`.
const sequences = require('./key_sequence.js');
const play = (sequence, editor = undefined) => sequences.play(LineEditor, sequence, editor);

const kCases = [
  // The field's edits that a keyboard's correction, a drop and Ctrl+Delete send.
  ['insertReplacementText', '12<insertReplacementText:9>{Enter}', ['129\r\n']],
  ['insertFromDrop', '1<insertFromDrop:2>{Enter}', ['12\r\n']],
  ['deleteWordForward to the next word\'s start', '12 34{Home}<deleteWordForward>{Enter}',
   ['34\r\n']],
  ['deleteWordForward in the last word', '12 34{Left}<deleteWordForward>{Enter}', ['12 3\r\n']],
  ['an edit of the field at the cursor in the middle', '123{Left}<insertText:9>{Enter}',
   ['1293\r\n']],
  // Characters at the ends of the planes beyond the BMP (high units D800 and DBFF, low units
  // DC00 and DFFF) are whole characters too.
  ['Backspace takes a whole U+10000', '1\u{10000}{Bs}{Enter}', ['1\r\n']],
  ['Backspace takes a whole U+10FFFF', '1\u{10FFFF}{Bs}{Enter}', ['1\r\n']],
  ['Left over a whole U+10000', '\u{10000}{Left}1{Enter}', ['1\u{10000}\r\n']],
  ['Right over a whole U+10FFFF', '\u{10FFFF}2{Home}{Right}1{Enter}', ['\u{10FFFF}12\r\n']],
  // A unit of a pair pasted alone is one character of its own.
  ['Right over a character before a lone low unit', 'a\uDC00b{Home}{Right}x{Enter}',
   ['ax\uDC00b\r\n']],
  ['Backspace after a lone low unit takes it alone', 'a\uDC00{Bs}{Enter}', ['a\r\n']],
  ['Backspace after a lone high unit takes it alone', '\uD800b{Bs}{Enter}', ['\uD800\r\n']],
  ['Right over a lone high unit', '\uD800b{Home}{Right}x{Enter}', ['\uD800xb\r\n']],
  // A tab is a blank between words.
  ['Ctrl+Left over a tab', '12\t34{C-Left}x{Enter}', ['12\tx34\r\n']],
  ['Ctrl+Right over a tab', '12\t34{Home}{C-Right}x{Enter}', ['12\tx34\r\n']],
  // The ends of the line: nothing moves past them.
  ['Left at the start of a line stays there', '12{Home}{Left}3{Enter}', ['312\r\n']],
  ['Right at the end, then Backspace', '12{Right}{Bs}{Enter}', ['1\r\n']],
  ['Ctrl+Right in the last word, then Backspace', '12{Home}{C-Right}{Bs}{Enter}', ['1\r\n']],
  // Ctrl with a letter by its place only where the layout's letter is not Latin.
  ['Ctrl+J where QWERTY has C (Dvorak) is not Ctrl+C', '12{C-j/C}3{Enter}', ['123\r\n']],
  ['Ctrl+ф where QWERTY has A is not ours', '12{C-ф/A}3{Enter}', ['123\r\n']],
  // The history: Down only after Up, a line repeated at once kept once, back to the newest.
  ['Down with no line recalled leaves the line', '12{Down}3{Enter}', ['123\r\n']],
  ['Down after a line entered, with none recalled', '1{Enter}2{Down}3{Enter}',
   ['1\r\n', '23\r\n']],
  ['Down from an older line to a newer one', '1{Enter}2{Enter}{Up}{Up}{Down}{Enter}',
   ['1\r\n', '2\r\n', '2\r\n']],
  ['Up after Down back to the line typed', '1{Enter}2{Enter}3{Up}{Down}{Up}{Enter}',
   ['1\r\n', '2\r\n', '2\r\n']],
  ['a line repeated at once is kept once', '1{Enter}2{Enter}2{Enter}{Up}{Up}{Enter}',
   ['1\r\n', '2\r\n', '2\r\n', '1\r\n']],
];

describe('the line editor at its edges', () => {
  for (const [name, sequence, lines] of kCases) {
    it(name, () => assert.deepStrictEqual(play(sequence).handed, lines));
  }

  // The field's edit of a part it had selected: [line, cursor] after it, and whether the
  // editor made it.
  const kSelected = [
    ['deleteContentBackward', '', 1, 3, ['14', 1]],
    ['deleteContentForward', '', 1, 3, ['14', 1]],
    ['deleteWordBackward', '', 2, 4, ['12', 2]],
    ['insertText', '9', 2, 2, ['12934', 3]],
  ];
  for (const [inputType, text, from, to, expected] of kSelected) {
    it(inputType + ' of [' + from + ', ' + to + ') in 1234', () => {
      const {editor} = play('1234');
      assert.strictEqual(editor.input(inputType, text, from, to), true);
      assert.deepStrictEqual([editor.line, editor.cursor], expected);
    });
  }

  // The line as the field holds it after an edit of its own, and where the field has the
  // cursor: [line, cursor] after it.
  const kAdopted = [
    ['12', 'x12', 0, ['x12', 0]],
    ['12', '1x2', 3, ['1x2', 3]],
    ['12', '1x2', 1, ['1x2', 1]],
  ];
  for (const [typed, value, cursor, expected] of kAdopted) {
    it(JSON.stringify(typed) + ' becomes ' + JSON.stringify(value) + ', cursor ' + cursor, () => {
      const {editor} = play(typed);
      editor.adopt(value, cursor);
      assert.deepStrictEqual([editor.line, editor.cursor], expected);
    });
  }

  it('takes a tap and an edit in the part of a long line that the field holds', () => {
    const {editor} = play('0123456789');
    // The field holds [4, 8) of the line: a tap at its place 2 is the line's place 6.
    editor.adopt('4567', 2, 4, 8);
    assert.strictEqual(editor.cursor, 6);
    editor.adopt('45x67', 3, 4, 8);
    assert.deepStrictEqual([editor.line, editor.cursor], ['012345x6789', 7]);
  });

  it('after a line end the field inserted, the cursor ends what followed it', () => {
    const {editor, handed} = play('1');
    editor.adopt('1x\nyz', 1);
    assert.deepStrictEqual(handed, ['1x\r\n']);
    assert.deepStrictEqual([editor.line, editor.cursor], ['yz', 2]);
  });
});
