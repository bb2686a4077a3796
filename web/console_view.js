// What the page's console shows: the scrollback (the program's output and the lines it has read,
// the oldest part dropped past a cap), the lines entered that the program has not read yet, and
// the line being edited with the cursor where the edit happens. It is given its elements; it
// reads no keys and runs nothing.

// The most of the scrollback kept, and of a line shown.
const kScrollback = 200000;
const kShownOfLine = 2000;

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

// The whole character at `at` (two UTF-16 units for one beyond the BMP), '' at the end.
function characterAt(text, at) {
  const code = text.codePointAt(at);
  return code === undefined ? '' : String.fromCodePoint(code);
}

export class ConsoleView {
  // screen: the scrolled box; output: a text node; pending, before, cursor, after: elements.
  constructor(elements) {
    Object.assign(this, elements);
  }

  // Text into the scrollback; the oldest part goes when it grows too long.
  append(text) {
    if (text === '') return;
    this.output.appendData(text);
    if (this.output.length > kScrollback * 1.25) {
      this.output.deleteData(0, this.output.length - kScrollback);
    }
    this.follow();
  }

  // The program's output: CR LF ends a line, as on a console.
  write(text) {
    this.append(visible(text.replace(/\r\n/g, '\n').replace(/\r/g, '')));
  }

  // A line the program has read, as it was typed, and its line end if it had one.
  echo(line, lineEnd) {
    this.append(shown(line) + (lineEnd ? '\n' : ''));
  }

  // A note of the page's on a line of its own.
  note(text) {
    const data = this.output.data;
    this.append((data === '' || data.endsWith('\n') ? '' : '\n') + text + '\n');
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
    this.before.textContent = shown(line.slice(0, cursor));
    this.cursor.textContent = visible(at);
    this.after.textContent = shown(line.slice(cursor + at.length));
    this.cursor.classList.toggle('overtype', overtype);
    this.follow();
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
