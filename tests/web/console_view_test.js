// The console's view (web/console_view.js) on stand-ins for its elements, under Node's test
// runner: what the scrollback, the line typed ahead, the line being edited and the screen
// reader's log show after each call, and where the console scrolls.
//
//   node --test tests/web/console_view_test.js
'use strict';

const assert = require('assert');
const path = require('path');
const {pathToFileURL} = require('url');
const {before, describe, it} = require('node:test');

let ConsoleView, LineEditor;
before(async () => {
  const module = (name) => import(pathToFileURL(path.join(__dirname, '..', '..', 'web', name)));
  ({ConsoleView} = await module('console_view.js'));
  ({LineEditor} = await module('line_editor.js'));
});

// ---- Stand-ins for the page's nodes ---------------------------------------------------------

class Text {
  constructor(data) {
    this.nodeType = 3;
    this.data = data;
  }
  get length() { return this.data.length; }
  get textContent() { return this.data; }
  appendData(text) { this.data += text; }
  deleteData(at, count) { this.data = this.data.slice(0, at) + this.data.slice(at + count); }
}

class Element {
  constructor(document, tagName) {
    if (!/^[a-z]+$/.test(tagName)) throw new Error('no element named "' + tagName + '"');
    this.nodeType = 1;
    this.tagName = tagName;
    this.ownerDocument = document;
    this.childNodes = [];
    this.className = '';
    const classes = new Set();
    this.classes = classes;
    this.classList = {
      toggle(name, on) {
        if (name === '') throw new Error('an empty class name');
        if (on) classes.add(name); else classes.delete(name);
      },
    };
  }
  get firstChild() { return this.childNodes[0] ?? null; }
  get lastChild() { return this.childNodes[this.childNodes.length - 1] ?? null; }
  appendChild(node) { this.childNodes.push(node); return node; }
  removeChild(node) { this.childNodes.splice(this.childNodes.indexOf(node), 1); return node; }
  get textContent() { return this.childNodes.map((node) => node.textContent).join(''); }
  set textContent(text) { this.childNodes = text === '' ? [] : [new Text(text)]; }
}

const document = {
  createElement: (tagName) => new Element(document, tagName),
  createTextNode: (text) => new Text(text),
};

// The scrolled box: its height and its content's; where it is scrolled to, kept within them.
class Screen {
  constructor() {
    this.clientHeight = 100;
    this.scrollHeight = 1000;
    this.top = 0;
  }
  get scrollTop() { return this.top; }
  set scrollTop(value) {
    this.top = Math.max(0, Math.min(value, this.scrollHeight - this.clientHeight));
  }
}

// The view's line height comes from the page's style.
let lineHeight = '20px';
globalThis.getComputedStyle = () => ({lineHeight});

function makeView({log = true} = {}) {
  const element = (tagName) => new Element(document, tagName);
  return new ConsoleView({
    screen: new Screen(), output: element('span'), pending: element('span'),
    before: element('span'), cursor: element('span'), after: element('span'),
    ...(log ? {log: element('div')} : {}),
  });
}
const heard = (view) => view.log.childNodes.map((entry) => entry.textContent);
// The scrollback as its parts: [the text, and 'typed' for a line typed].
const parts = (view) => view.output.childNodes.map((node) =>
  node.nodeType === 3 ? [node.data] : [node.textContent, node.className]);
const tasksDone = () => new Promise((resolve) => setTimeout(resolve, 0));

// ---- The scrollback -------------------------------------------------------------------------

describe('the scrollback', () => {
  // Each row: the calls, and the scrollback they leave, as its parts.
  const kRows = [
    ['the program\'s text as it wrote it, line ends CR LF and lone CRs dropped',
     (v) => v.write('a\rb\r\nc'), [['ab\nc']]],
    ['the program\'s writes run on in one text, each in order',
     (v) => { v.write('x= '); v.write('1'); }, [['x= 1']]],
    ['a line read, in a part of its own that wraps as typed, with its line end',
     (v) => { v.write('x= '); v.echo('12', true); }, [['x= '], ['12\n', 'typed']]],
    ['a line read without its line end (Ctrl+D after text) stays as it was typed',
     (v) => { v.write('x= '); v.echo('12', false); }, [['x= '], ['12', 'typed']]],
    ['the program\'s text after a line read is its own again',
     (v) => { v.echo('1', true); v.write('y=6'); }, [['1\n', 'typed'], ['y=6']]],
    ['an empty line read is a line end',
     (v) => v.echo('', true), [['\n', 'typed']]],
    ['nothing written adds nothing',
     (v) => { v.write(''); v.echo('', false); }, []],
    ['a note after a line cut short starts a line of its own',
     (v) => { v.write('x= '); v.note('[stopped]'); }, [['x= \n[stopped]\n']]],
    ['a note after a whole line, or first of all, adds no blank line',
     (v) => { v.note('[a]'); v.write('b\n'); v.note('[c]'); }, [['[a]\nb\n[c]\n']]],
    ['a note after a line read',
     (v) => { v.echo('1', true); v.note('[ended]'); }, [['1\n', 'typed'], ['[ended]\n']]],
  ];
  for (const [what, act, expected] of kRows) {
    it(what, () => {
      const view = makeView();
      act(view);
      assert.deepStrictEqual(parts(view), expected);
      assert.strictEqual(view.kept, view.text().length);
    });
  }

  it('drops the oldest of the program\'s text past its cap, also inside one long text', () => {
    const view = makeView();
    view.write('first\n' + 'y'.repeat(ConsoleView.scrollback * 1.25));
    const text = view.text();
    assert.strictEqual(text, 'y'.repeat(ConsoleView.scrollback));
    view.write('z\n');
    assert.ok(view.text().endsWith('yz\n'));
    assert.strictEqual(view.kept, view.text().length);
  });

  it('keeps the console\'s end in view once each task that wrote is done', async () => {
    const view = makeView();
    view.write('a\n');
    view.echo('1', true);
    assert.strictEqual(view.screen.scrollTop, 0, 'not before the task is done');
    await tasksDone();
    assert.strictEqual(view.screen.scrollTop, 900);
    view.screen.scrollHeight = 2000;
    view.note('[b]');
    await tasksDone();
    assert.strictEqual(view.screen.scrollTop, 1900);
    view.screen.scrollHeight = 3000;
    view.showLine('12', 2, false);
    await tasksDone();
    assert.strictEqual(view.screen.scrollTop, 2900);
  });
});

// ---- The lines typed ahead ------------------------------------------------------------------

describe('the lines typed ahead', () => {
  it('shows each in order, with its line end or without', () => {
    const view = makeView();
    view.showPending([{line: '1', lineEnd: true}, {line: '', lineEnd: true},
                      {line: '2', lineEnd: false}]);
    assert.strictEqual(view.pending.textContent, '1\n\n2');
    view.showPending([{line: 'only', lineEnd: true}]);
    assert.strictEqual(view.pending.textContent, 'only\n');
    view.showPending([]);
    assert.strictEqual(view.pending.textContent, '');
  });
});

// ---- The line being edited ------------------------------------------------------------------

describe('the line being edited', () => {
  // Each row: the line, the cursor, overtype; what is shown before the cursor, on it, after it.
  const kRows = [
    ['abcd', 1, false, ['a', 'b', 'cd']],
    ['abcd', 0, true, ['', 'a', 'bcd']],
    ['ab\u{1F600}cd', 2, false, ['ab', '\u{1F600}', 'cd']],
    ['abc', 3, true, ['abc', '', '']],
    ['\x01b\x7f', 1, false, ['^A', 'b', '^?']],
  ];
  for (const [line, cursor, overtype, expected] of kRows) {
    it(JSON.stringify(line) + ' at ' + cursor + (overtype ? ', overtype' : ''), () => {
      const view = makeView();
      view.showLine(line, cursor, overtype);
      assert.deepStrictEqual([view.before.textContent, view.cursor.textContent,
                              view.after.textContent], expected);
      assert.strictEqual(view.cursor.classes.has('overtype'), overtype);
    });
  }

  // A tap: the element and the offset in its text; the place in the line.
  const kTaps = [
    ['abcd', 2, 'before', 1, 1],
    ['abcd', 2, 'before', 2, 2],
    ['abcd', 0, 'after', 2, 3],
    ['\x01bcd', 1, 'after', 2, 4],
    ['ab\x01d', 0, 'after', 3, 3],
    ['a\x01b', 3, 'before', 3, 2],
    ['ab', 2, 'before', 9, 2],
    ['ab', 0, 'after', 9, 2],
    ['ab', 1, 'cursor', 0, 1],
    ['ab', 1, 'output', 0, -1],
  ];
  for (const [line, cursor, where, offset, place] of kTaps) {
    it('a tap at ' + offset + ' in ' + where + ' of ' + JSON.stringify(line) + ' (cursor ' +
       cursor + ') is at ' + place, () => {
      const view = makeView();
      view.showLine(line, cursor, false);
      assert.strictEqual(view.placeOf(view[where], offset), place);
    });
  }
});

// ---- The screen reader's log ----------------------------------------------------------------

describe('the screen reader\'s log', () => {
  it('hears each line written, never a blank one', () => {
    const view = makeView();
    view.write('a\r\n\r\n  \r\nb\r\n');
    assert.deepStrictEqual(heard(view), ['a', 'b']);
    assert.strictEqual(view.log.childNodes[0].tagName, 'p');
  });

  it('needs no log: a view without one shows the same', () => {
    const view = makeView({log: false});
    view.write('a\r\nx= ');
    view.waits();
    view.echo('1', true);
    view.note('[ended]');
    assert.strictEqual(view.text(), 'a\nx= 1\n[ended]\n');
  });
});

// ---- Scrolling by keys ----------------------------------------------------------------------

describe('scrolling by keys', () => {
  // Each row: the line height of the style, the key, where the console was, where it goes: a
  // page is the box's height less a line.
  const kRows = [
    ['20px', 'PageUp', 500, 420],
    ['20px', 'PageDown', 500, 580],
    ['25px', 'PageUp', 500, 425],
    ['normal', 'PageDown', 500, 580],
    ['20px', 'Ctrl+Home', 500, 0],
    ['20px', 'Ctrl+End', 500, 900],
  ];
  for (const [height, key, from, to] of kRows) {
    it(key + ' from ' + from + ' with lines of ' + height, () => {
      lineHeight = height;
      const view = makeView();
      view.screen.scrollTop = from;
      const [modifier, name] = key.includes('+') ? key.split('+') : ['', key];
      const event = {key: name, code: name, ctrlKey: modifier === 'Ctrl', altKey: false,
                     shiftKey: false, metaKey: false};
      view.scroll(LineEditor.actionOf(event, ConsoleView.keys));
      assert.strictEqual(view.screen.scrollTop, to);
      lineHeight = '20px';
    });
  }

  it('leaves the keys of the line to the line', () => {
    for (const name of ['Home', 'End', 'ArrowUp', 'ArrowDown']) {
      const event = {key: name, code: name, ctrlKey: false, altKey: false, shiftKey: false,
                     metaKey: false};
      assert.strictEqual(LineEditor.actionOf(event, ConsoleView.keys), null, name);
    }
  });

  it('scrolls the smallest box by a line at least', () => {
    const view = makeView();
    view.screen.clientHeight = 10;
    view.screen.scrollTop = 500;
    view.scroll('pageUp');
    assert.strictEqual(view.screen.scrollTop, 480);
  });
});
