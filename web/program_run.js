// One run of a program in the page: its script loaded when it is first run (pwcalc.js, a factory
// that makes a fresh instance of the program), the instance made, and the console it is given
// (src/rtl/io/os_web.js): the lines entered wait in order until the program reads them, as a
// console's type-ahead does. What happens goes out through the calls it was made with:
//
//   started()             the program is loaded and runs
//   read(line, lineEnd)   the program has read a line entered (echo it now)
//   waits(count)          the program waits for a line: its count-th request, counted from 0 (a
//                         request is the reads between two writes: a read that follows another
//                         with nothing written between them reads on for the same thing)
//   write(text)           its output, decoded from UTF-8
//   exit(code)            it has ended with its exit code
//   aborted(what)         its run-time stopped it (what: the reason the run-time gives)
//   failed(why)           its script could not be loaded

const loading = new Map();  // program name -> the promise of its factory

// Resolves once the page has painted (the frame after the one being drawn has begun), or after
// 200 ms where nothing is painted (a tab in the background has no frames): a program's script,
// the page's largest file, is asked for only then, so that its download never competes with the
// page's first paint.
function afterPaint() {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, 200);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    }));
  });
}

function factoryOf(name) {
  if (!loading.has(name)) {
    loading.set(name, afterPaint().then(() => new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name + '.js';
      script.addEventListener('load', () => resolve(globalThis[name + 'Program']));
      script.addEventListener('error', () => {
        loading.delete(name);
        script.remove();
        reject(new Error(name + '.js could not be loaded'));
      });
      document.body.appendChild(script);
    })));
  }
  return loading.get(name);
}

export class ProgramRun {
  constructor(name, calls) {
    this.name = name;
    this.calls = calls;
    this.entered = [];    // {line, lineEnd}, or null for the end of the input
    this.waiting = null;  // the program's read, waiting for a line
    this.requests = 0;    // the program's requests for input so far
    this.wrote = true;    // whether it wrote since its last read
    this.ended = false;
    this.decoder = new TextDecoder('utf-8');
    factoryOf(name).then((factory) => this.start(factory), (error) => {
      if (this.ended) return;
      this.ended = true;
      calls.failed(error.message);
    });
  }

  start(factory) {
    if (this.ended) return;
    this.calls.started();
    factory({
      console: {
        programFile: this.name + '.js',
        read: () => this.read(),
        write: (bytes) => {
          if (this.ended) return;
          this.wrote = true;
          this.calls.write(this.decoder.decode(bytes, {stream: true}));
        },
        exit: (code) => this.finish(() => this.calls.exit(code)),
      },
      print: function () {},
      printErr: function () {},
      onAbort: (what) => this.finish(() => this.calls.aborted(String(what))),
    });
  }

  // A line for the program, with its line end (CR LF, as a console gives) or without, or null:
  // the end of the input.
  hand(line, lineEnd) {
    if (this.ended) return;
    const entry = line === null ? null : {line, lineEnd};
    if (this.waiting) {
      const resolve = this.waiting;
      this.waiting = null;
      resolve(this.taken(entry));
    } else {
      this.entered.push(entry);
    }
  }

  read() {
    if (this.wrote) ++this.requests;
    this.wrote = false;
    if (this.entered.length > 0) return this.taken(this.entered.shift());
    this.calls.waits(this.requests - 1);
    // A mark on the page's timeline, for the measurement of the time to the prompt: the first
    // wait only, as the browser keeps every mark for the page's life.
    if (performance.getEntriesByName('waits-for-input').length === 0) {
      performance.mark('waits-for-input');
    }
    return new Promise((resolve) => { this.waiting = resolve; });
  }

  taken(entry) {
    if (entry === null) return null;
    this.calls.read(entry.line, entry.lineEnd);
    return entry.line + (entry.lineEnd ? '\r\n' : '');
  }

  // The lines entered that the program has not read.
  unread() {
    return this.entered.filter((entry) => entry !== null);
  }

  // The run's end, told once.
  finish(tell) {
    if (this.ended) return;
    this.ended = true;
    tell();
  }

  // The run ends here, its instance asleep in its read and dropped.
  stop() {
    this.ended = true;
    this.waiting = null;
  }
}
