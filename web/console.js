// The page's console: runs one of the programs (pwcalc.js, costab.js, each a factory that makes
// a fresh instance of the program) and is its standard input, output and error, as a console
// window is. What the user types is echoed on the current line and goes to the program when
// Enter is pressed; output is shown as it is written. Ctrl+Z then Enter, or Ctrl+D on an empty
// line, ends the input. Nothing is stored: a reload starts afresh.
(function () {
  'use strict';

  // The most of the scrollback kept on the page, and of a long input line shown.
  const kScrollback = 200000;
  const kShownOfLine = 2000;

  const screen = document.getElementById('screen');
  // The scrollback, one text node in the live region that screen readers read out.
  const output = document.getElementById('output').appendChild(document.createTextNode(''));
  const echo = document.getElementById('echo');
  const keys = document.getElementById('keys');
  const consoleBox = document.getElementById('console');
  const choice = document.getElementById('program');
  const again = document.getElementById('run');
  const status = document.getElementById('status');

  let run = null;  // the program running now

  // Control characters as a terminal echoes them: ^Z for byte 26.
  function visible(text) {
    return text.replace(/[\x00-\x08\x0B-\x1F\x7F]/g,
                        (c) => c === '\x7F' ? '^?' : '^' + String.fromCharCode(c.charCodeAt(0) + 64));
  }

  // A line of any length, as it is shown: its start and its end around the count of the rest.
  function shownLine(text) {
    if (text.length <= kShownOfLine) return visible(text);
    const head = text.slice(0, kShownOfLine - 100), tail = text.slice(text.length - 80);
    return visible(head) + ' \u2026[' + (text.length - head.length - tail.length) +
           ' more characters]\u2026 ' + visible(tail);
  }

  function scrollToEnd() {
    screen.scrollTop = screen.scrollHeight;
  }

  // Text into the scrollback; the oldest part goes when it grows too long.
  function show(text) {
    if (text === '') return;
    output.appendData(text);
    if (output.length > kScrollback * 1.25) output.deleteData(0, output.length - kScrollback);
    scrollToEnd();
  }

  // Output of the program: UTF-8 (the CP866 letters are turned into it by the program's seam);
  // CR LF ends a line, as on a console.
  function shownOutput(text) {
    return visible(text.replace(/\r\n/g, '\n').replace(/\r/g, ''));
  }

  function showEcho() {
    echo.textContent = shownLine(run ? run.line : '');
    scrollToEnd();
  }

  function start(name) {
    if (run) run.dead = true;
    output.data = '';
    const factory = window[name + 'Program'];
    const current = {
      name: name,
      line: '',        // typed, not yet entered
      entered: [],     // entered, not yet read (a null: the end of the input)
      waiting: null,   // the program's read, waiting for a line
      ended: false,
      dead: false,
      decoder: new TextDecoder('utf-8'),
    };
    run = current;
    status.textContent = name + ' is running.';
    showEcho();
    const console_ = {
      programFile: name + '.js',
      read: function () {
        if (current.entered.length > 0) return current.entered.shift();
        // A mark on the page's timeline, for the measurement of the time to the prompt.
        performance.mark('waits-for-input');
        return new Promise((resolve) => { current.waiting = resolve; });
      },
      write: function (bytes) {
        if (current.dead) return;
        show(shownOutput(current.decoder.decode(bytes, {stream: true})));
      },
      exit: function (code) {
        if (current.dead) return;
        current.ended = true;
        const text = output.data;
        show((text === '' || text.endsWith('\n') ? '' : '\n') + '[' + name + ' ended with exit code ' +
             code + '; press Enter to run it again]\n');
        status.textContent = name + ' ended with exit code ' + code + '.';
        current.line = '';
        showEcho();
      },
    };
    factory({
      console: console_,
      print: function () {},
      printErr: function () {},
      onAbort: function (what) {
        if (!current.dead) console_.exit('(stopped: ' + what + ')');
      },
    });
  }

  // The current line goes to the program, with the line end a console gives (CR LF), or without
  // one (Ctrl+D); null ends the input.
  function enter(line, shownAs) {
    if (!run || run.ended) return;
    show(shownAs);
    run.line = '';
    showEcho();
    if (run.waiting) {
      const resolve = run.waiting;
      run.waiting = null;
      resolve(line);
    } else {
      run.entered.push(line);
    }
  }

  // Typed or pasted text: every line end in it enters a line.
  function type(text) {
    if (!run || run.ended) return;
    const lines = text.split(/\r\n|\n|\r/);
    for (let i = 0; i < lines.length; ++i) {
      run.line += lines[i];
      if (i + 1 < lines.length) enter(run.line + '\r\n', shownLine(run.line) + '\n');
    }
    showEcho();
  }

  keys.addEventListener('keydown', (event) => {
    if (event.isComposing) return;
    const ctrlOnly = event.ctrlKey && !event.altKey && !event.metaKey;
    if (event.key === 'Enter') {
      event.preventDefault();
      if (!run || run.ended) {
        start(choice.value);
      } else {
        enter(run.line + '\r\n', shownLine(run.line) + '\n');
      }
    } else if (event.key === 'Backspace') {
      event.preventDefault();
      if (run && run.line.length > 0) {
        // One character, also one of two UTF-16 units.
        run.line = run.line.replace(/(?:[\uD800-\uDBFF][\uDC00-\uDFFF]|[\s\S])$/, '');
        showEcho();
      }
    } else if (ctrlOnly && (event.key === 'z' || event.key === 'Z')) {
      event.preventDefault();
      type('\x1A');  // shown as ^Z; the program takes it as the end of the input
    } else if (ctrlOnly && (event.key === 'd' || event.key === 'D')) {
      event.preventDefault();
      if (!run || run.ended) return;
      if (run.line === '') {
        enter(null, '');
      } else {
        enter(run.line, shownLine(run.line));
      }
    }
  });
  // Characters typed, composed or dropped in; the text area is only the way in.
  // A composition (an input method's) is taken when it is complete.
  const takeKeys = () => {
    const text = keys.value;
    keys.value = '';
    type(text);
  };
  keys.addEventListener('input', (event) => {
    if (!event.isComposing) takeKeys();
  });
  keys.addEventListener('compositionend', takeKeys);
  keys.addEventListener('paste', (event) => {
    event.preventDefault();
    type(event.clipboardData.getData('text/plain'));
  });
  // A click in the console types there; a drag selects its text for copying, as in a console.
  consoleBox.addEventListener('click', () => {
    if (window.getSelection().isCollapsed) keys.focus();
  });
  choice.addEventListener('change', () => start(choice.value));
  again.addEventListener('click', () => {
    start(choice.value);
    keys.focus();
  });

  start(choice.value);
  keys.focus();
})();
