// What the page's console shows: the scrollback (the program's output and the lines it has read,
// the oldest part dropped past a cap), the lines entered that the program has not read yet, and
// the line being edited with the cursor where the edit happens; and what a screen reader hears:
// each line the program writes, once, in a log of its own. It is given its elements; it reads
// no keys and runs nothing.

// The most of the scrollback kept, and of a line shown.
const kScrollback = 200000;
const kShownOfLine = 2000;
// The lines the screen reader's log keeps; it hears each once, when it is added.
const kHeard = 100;

const isControl = (c) => /[\x00-\x08\x0B-\x1F\x7F]/.test(c);

// Control characters as a terminal echoes them: ^Z for byte 26; line ends and tabs as they are.
function visible(text) {
  return text.replace(/[\x00-\x08\x0B-\x1F\x7F]/g, (c) =>
    c === '\x7F' ? '^?' : '^' + String.fromCharCode(c.charCodeAt(0) + 64));
}

// A line of any length, as it is shown: its start and its end around the count of the rest.
function shown(text) {
  if (text.length <= kShownOfLine) return visible(text);
  const head = text.slice(0, kShownOfLine - 100), tail = text.slice(text.length - 80);
  return visible(head) + ' \u2026[' + (text.length - head.length - tail.length) +
         ' more characters]\u2026 ' + visible(tail);
}

// The place in `text` of the place `offset` in shown(text) (a control character is shown in two).
function unshown(text, offset) {
  let at = 0;
  for (let width = 0; at < text.length && width < offset; ++at) {
    width += isControl(text[at]) ? 2 : 1;
  }
  return at;
}

// The whole character at `at` (two UTF-16 units for one beyond the BMP), '' at the end.
function characterAt(text, at) {
  const code = text.codePointAt(at);
  return code === undefined ? '' : String.fromCodePoint(code);
}

export class ConsoleView {
  // screen: the scrolled box; output: the scrollback's element; pending, before, cursor, after:
  // elements; log: the screen reader's log, or none.
  constructor(elements) {
    Object.assign(this, elements);
    this.document = this.output.ownerDocument;
    this.output.textContent = '';
    this.kept = 0;       // the scrollback's length
    this.unheard = '';   // the start of a line written, not yet in the log
    this.edited = {line: '', cursor: 0, at: ''};
  }

  // Text into the scrollback, as the program wrote it or, typed: true, as typed (a typed line
  // wraps at any character, as on a console, where the program's text wraps at blanks); the
  // oldest part goes when it grows too long.
  append(text, typed = false) {
    if (text === '') return;
    const last = this.output.lastChild;
    if (!typed && last !== null && last.nodeType === 3) {
      last.appendData(text);
    } else if (typed) {
      const span = this.document.createElement('span');
      span.className = 'typed';
      span.textContent = text;
      this.output.appendChild(span);
    } else {
      this.output.appendChild(this.document.createTextNode(text));
    }
    this.kept += text.length;
    if (this.kept > kScrollback * 1.25) this.trim();
    this.follow();
  }

  // The oldest part of the scrollback dropped, down to its cap.
  trim() {
    for (;;) {
      const first = this.output.firstChild;
      const length = first.textContent.length;
      if (this.kept - length >= kScrollback) {
        this.output.removeChild(first);
        this.kept -= length;
        continue;
      }
      const text = first.nodeType === 3 ? first : first.firstChild;
      text.deleteData(0, this.kept - kScrollback);
      this.kept = kScrollback;
      return;
    }
  }

  // The scrollback's text.
  text() { return this.output.textContent; }

  // Lines into the screen reader's log, each once; its oldest go unheard.
  hear(lines) {
    if (!this.log) return;
    for (const line of lines) {
      if (line.trim() === '') continue;
      const entry = this.document.createElement('p');
      entry.textContent = line;
      this.log.appendChild(entry);
    }
    while (this.log.childNodes.length > kHeard) this.log.removeChild(this.log.firstChild);
  }

  // The program's output: CR LF ends a line, as on a console.
  write(text) {
    const lines = visible(text.replace(/\r\n/g, '\n').replace(/\r/g, ''));
    this.append(lines);
    const parts = (this.unheard + lines).split('\n');
    this.unheard = parts.pop();
    this.hear(parts);
  }

  // The program waits: what it wrote of the line it waits on (its prompt) is heard now.
  waits() {
    if (this.unheard.trim() !== '') this.hear([this.unheard]);
    this.unheard = '';
  }

  // A line the program has read, as it was typed, and its line end if it had one. The screen
  // reader heard it as it was typed.
  echo(line, lineEnd) {
    this.append(shown(line) + (lineEnd ? '\n' : ''), true);
    if (!lineEnd) return;
    // A prompt not heard yet (the line was typed ahead) is heard with the line.
    if (this.unheard.trim() !== '') this.hear([this.unheard + shown(line)]);
    this.unheard = '';
  }

  // A note of the page's on a line of its own.
  note(text) {
    const data = this.text();
    this.append((data === '' || data.endsWith('\n') ? '' : '\n') + text + '\n');
    this.unheard = '';
    this.hear([text]);
  }

  // The lines entered and not read yet, in order: [{line, lineEnd}]; the newest of them, as
  // many as the scrollback keeps.
  showPending(lines) {
    const parts = [];
    let length = 0;
    for (let i = lines.length - 1; i >= 0 && length < kScrollback; --i) {
      parts.push(shown(lines[i].line) + (lines[i].lineEnd ? '\n' : ''));
      length += parts[parts.length - 1].length;
    }
    const text = parts.reverse().join('');
    this.pending.textContent =
        text.length > kScrollback ? text.slice(text.length - kScrollback) : text;
    this.follow();
  }

  // The line being edited; the cursor on the character it stands on (a blank at the end),
  // a block in overtype mode and a bar under the character in insert mode, as on a console.
  showLine(line, cursor, overtype) {
    const at = characterAt(line, cursor);
    this.edited = {line, cursor, at};
    this.before.textContent = shown(line.slice(0, cursor));
    this.cursor.textContent = visible(at);
    this.after.textContent = shown(line.slice(cursor + at.length));
    this.cursor.classList.toggle('overtype', overtype);
    this.follow();
  }

  // The place in the line of a place in the line shown (a tap's: the element and the offset in
  // its text), or -1 for a place outside it.
  placeOf(element, offset) {
    const {line, cursor, at} = this.edited;
    if (element === this.before) return unshown(line.slice(0, cursor), offset);
    if (element === this.cursor) return cursor;
    if (element === this.after) {
      return cursor + at.length + unshown(line.slice(cursor + at.length), offset);
    }
    return -1;
  }

  // The end of the console in view, once the task that changed it is done (a layout for all
  // its writes).
  follow() {
    if (this.following) return;
    this.following = true;
    queueMicrotask(() => {
      this.following = false;
      this.screen.scrollTop = this.screen.scrollHeight;
    });
  }

  // The scrollback by the keyboard: a page less a line up or down, or its top or end.
  scroll(action) {
    const page = Math.max(this.screen.clientHeight - this.lineHeight(), this.lineHeight());
    if (action === 'pageUp') this.screen.scrollTop -= page;
    if (action === 'pageDown') this.screen.scrollTop += page;
    if (action === 'top') this.screen.scrollTop = 0;
    if (action === 'bottom') this.screen.scrollTop = this.screen.scrollHeight;
  }

  lineHeight() {
    return parseFloat(getComputedStyle(this.screen).lineHeight) || 20;
  }
}

// Keys that scroll the console, taken from the input line.
ConsoleView.keys = [
  {key: 'PageUp', action: 'pageUp'},
  {key: 'PageDown', action: 'pageDown'},
  {key: 'Home', ctrl: true, action: 'top'},
  {key: 'End', ctrl: true, action: 'bottom'},
];
ConsoleView.scrollback = kScrollback;
ConsoleView.shownOfLine = kShownOfLine;
