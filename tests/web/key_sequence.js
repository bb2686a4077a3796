// The key sequences of the line editor's tests, and their playing on an editor: shared by
// line_editor_test.js and line_editor_edges_test.js.
'use strict';

// "12{Home}9{Enter}": text typed, and keys in braces, with C- for Ctrl, A- for Alt, S- for
// Shift and M- for Meta (Cmd); "<deleteContentBackward>" an edit of the page's text field by its
// inputType, and "<insertText:5>" one with its text.
const kNames = {
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown', Bs: 'Backspace',
  Del: 'Delete', Ins: 'Insert', Esc: 'Escape',
};
function keyOf(name) {
  const event = {ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, code: ''};
  for (;;) {
    if (name.startsWith('C-')) event.ctrlKey = true;
    else if (name.startsWith('A-')) event.altKey = true;
    else if (name.startsWith('S-')) event.shiftKey = true;
    else if (name.startsWith('M-')) event.metaKey = true;
    else break;
    name = name.slice(2);
  }
  // A letter after a slash is the key's place: "C-с/C" is Ctrl with the key C of a Russian layout.
  const [key, place] = name.split('/');
  event.key = kNames[key] || key;
  if (place) event.code = 'Key' + place;
  return event;
}

// What `editor` (or a new one of the class LineEditor) hands on, in order: lines with their line end as "\r\n", the end of the input
// as null, an interrupt as "^C" after the line it dropped.
function play(LineEditor, sequence, editor = undefined) {
  const handed = [];
  if (!editor) {
    editor = new LineEditor({
      enter: (line, lineEnd) => handed.push(line + (lineEnd ? '\r\n' : '')),
      endOfInput: () => handed.push(null),
      interrupt: (line) => handed.push(line + '^C'),
      change: () => {},
    });
  }
  const taken = [];
  for (const part of sequence.split(/(\{[^}]+\}|<[^>]+>)/)) {
    if (part.startsWith('{')) {
      taken.push(editor.key(keyOf(part.slice(1, -1))));
    } else if (part.startsWith('<')) {
      const [inputType, ...text] = part.slice(1, -1).split(':');
      taken.push(editor.input(inputType, text.join(':')));
    } else if (part !== '') {
      editor.type(part);
    }
  }
  return {handed, editor, taken};
}

module.exports = {keyOf, play};
