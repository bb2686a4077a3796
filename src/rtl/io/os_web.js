// The JavaScript side of the OS seam in a WebAssembly build (os_web.cpp): every call either on the
// process's own descriptors, through Node's fs module (under Node.js: the tests), or on the
// console of a web page (web/console.js), which the page hands to the program as
// Module.console. Counts are returned as they are, errors as minus the code.
//
// The page's console offers:
//   read()        a line the user has entered, as a string that ends in "\r\n" (or without it
//                 where Ctrl+D ended it), null at the end of input; or a promise of one when no
//                 line is waiting
//   write(bytes)  UTF-8 bytes of standard output or standard error, in the order written
//   exit(code)    the program has ended with this exit code
//   programFile   the name of the program's file ("pwcalc.js")
mergeInto(LibraryManager.library, {
  $rtlWeb: {
    kEio: 5,        // Linux's EIO: the code of a failure that Node gives none for
    failedAs: '',   // the name of the last failure's code ('ENOSPC'), for os_web.cpp
    pending: null,   // in the page: the CP866 bytes of the line entered, not yet read
    taken: 0,
    atEnd: false,
    toCp866: null,   // in the page: code point -> CP866 byte, from the one table of os_web.cpp

    fs: function() {
      return require('fs');
    },
    // The code of a failed Node call: its errno (negative in Node), or EIO; its name is kept for
    // rtl_web_failed_as.
    errorOf: function(e) {
      if (typeof e.errno === 'number' && e.errno < 0) {
        rtlWeb.failedAs = typeof e.code === 'string' ? e.code : '';
        return -e.errno;
      }
      return rtlWeb.eio();
    },
    eio: function() {
      rtlWeb.failedAs = 'EIO';
      return rtlWeb.kEio;
    },
    // Waits a millisecond, for a descriptor that someone left non-blocking.
    pause: function() {
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1);
    },
    // Node.js opens the null device for reading and writing on each standard descriptor that its
    // process was started without, before any of the program's code runs: such a descriptor is
    // taken as not open. A redirection from or to the null device opens it one way only, and
    // stays open. Where the null device was opened both ways by the one who started the process
    // (a shell's "<>/dev/null", Node's child_process with "ignore" for standard output or error)
    // the two cannot be told apart, and the descriptor is taken as not open too.
    // `device`: what fstat says of fd.
    isClosed: function(fd, device) {
      var fs = rtlWeb.fs();
      try {
        var nullDevice = fs.statSync('/dev/null');
        if (!device.isCharacterDevice() || device.rdev !== nullDevice.rdev) return false;
        // Both succeed on the null device only where it is open both ways; neither moves a byte.
        fs.readSync(fd, new Uint8Array(1), 0, 1, null);
        fs.writeSync(fd, new Uint8Array(0), 0, 0);
        return true;
      } catch (e) {
        return false;
      }
    },
    // A line of the page's console as CP866 bytes: what a console in that code page delivers
    // for the characters typed; a character the code page lacks is "?".
    encodeLine: function(line) {
      if (rtlWeb.toCp866 === null) {
        rtlWeb.toCp866 = new Map();
        for (var b = 0x80; b <= 0xFF; ++b) rtlWeb.toCp866.set(_rtl_web_cp866_point(b), b);
      }
      var bytes = new Uint8Array(line.length);
      var n = 0;
      for (var i = 0; i < line.length; ++i) {
        var c = line.charCodeAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < line.length) {
          var next = line.charCodeAt(i + 1);
          if (next >= 0xDC00 && next <= 0xDFFF) ++i;  // one character of two units
        }
        bytes[n++] = c < 0x80 ? c : (rtlWeb.toCp866.get(c) || 0x3F);
      }
      return bytes.subarray(0, n);
    },
    // Moves waiting bytes of the page's input into the program's buffer; 0 at the end of input.
    takePending: function(buffer, capacity) {
      var count = Math.min(capacity, rtlWeb.pending.length - rtlWeb.taken);
      HEAPU8.set(rtlWeb.pending.subarray(rtlWeb.taken, rtlWeb.taken + count), buffer);
      rtlWeb.taken += count;
      return count;
    },
    // Takes a line from the page's console; false when none is waiting.
    acceptLine: function(line) {
      if (line === null) {
        rtlWeb.atEnd = true;
      } else {
        rtlWeb.pending = rtlWeb.encodeLine(line);
        rtlWeb.taken = 0;
      }
    },
  },

  rtl_web_std_handle__deps: ['$rtlWeb'],
  rtl_web_std_handle: function(which) {
    if (!ENVIRONMENT_IS_NODE) return which;
    try {
      return rtlWeb.isClosed(which, rtlWeb.fs().fstatSync(which)) ? -1 : which;
    } catch (e) {
      return -1;
    }
  },

  // 1 a character device, 2 a file or directory, 3 a pipe or socket, 0 anything else.
  rtl_web_handle_kind__deps: ['$rtlWeb'],
  rtl_web_handle_kind: function(fd) {
    if (!ENVIRONMENT_IS_NODE) return 1;  // the console
    try {
      var s = rtlWeb.fs().fstatSync(fd);
      if (s.isCharacterDevice()) return 1;
      if (s.isFile() || s.isDirectory() || s.isBlockDevice()) return 2;
      if (s.isFIFO() || s.isSocket()) return 3;
    } catch (e) {
    }
    return 0;
  },

  // 2 the page's console, 1 a terminal under Node.js, 0 anything else.
  rtl_web_terminal__deps: ['$rtlWeb'],
  rtl_web_terminal: function(fd) {
    if (!ENVIRONMENT_IS_NODE) return 2;
    return require('tty').isatty(fd) ? 1 : 0;
  },

  // The value of an environment variable into `out` (NUL-terminated, cut to fit), or -1 when it
  // is not set (the page has none).
  rtl_web_getenv: function(name, out, capacity) {
    if (!ENVIRONMENT_IS_NODE) return -1;
    var value = process.env[UTF8ToString(name)];
    if (value === undefined) return -1;
    return stringToUTF8(value, out, capacity);
  },

  rtl_web_read__deps: ['$rtlWeb'
#if ASYNCIFY
    , '$Asyncify'
#endif
  ],
  rtl_web_read: function(fd, buffer, capacity) {
    if (ENVIRONMENT_IS_NODE) {
      while (true) {
        try {
          return rtlWeb.fs().readSync(fd, HEAPU8, buffer, capacity, null);
        } catch (e) {
          if (e.code === 'EAGAIN') {
            rtlWeb.pause();
            continue;
          }
          if (e.code === 'EOF' || e.code === 'EPIPE') return 0;
          return -rtlWeb.errorOf(e);
        }
      }
    }
#if ASYNCIFY
    // The bytes of the line entered go first; the program waits for the next line when they are
    // all taken, without returning to the page when one is waiting already.
    return Asyncify.handleSleep(function(wakeUp) {
      if (rtlWeb.atEnd) return wakeUp(0);
      if (rtlWeb.pending !== null && rtlWeb.taken < rtlWeb.pending.length) {
        return wakeUp(rtlWeb.takePending(buffer, capacity));
      }
      var line = Module['console'].read();
      if (!(line instanceof Promise)) {
        rtlWeb.acceptLine(line);
        return wakeUp(rtlWeb.atEnd ? 0 : rtlWeb.takePending(buffer, capacity));
      }
      line.then(function(entered) {
        rtlWeb.acceptLine(entered);
        wakeUp(rtlWeb.atEnd ? 0 : rtlWeb.takePending(buffer, capacity));
      });
    });
#else
    return -rtlWeb.eio();
#endif
  },

  rtl_web_write__deps: ['$rtlWeb'],
  rtl_web_write: function(fd, bytes, length) {
    if (!ENVIRONMENT_IS_NODE) {
      Module['console'].write(HEAPU8.slice(bytes, bytes + length));
      return 0;
    }
    while (length > 0) {
      try {
        var count = rtlWeb.fs().writeSync(fd, HEAPU8, bytes, length);
        if (count <= 0) return -rtlWeb.eio();  // a write of nothing would never finish
        bytes += count;
        length -= count;
      } catch (e) {
        if (e.code === 'EAGAIN') {
          rtlWeb.pause();
          continue;
        }
        return -rtlWeb.errorOf(e);
      }
    }
    return 0;
  },

  // The name of the code of the last failed read or write ("ENOSPC") into `out`, as Node names
  // it; empty where Node gave none.
  rtl_web_failed_as__deps: ['$rtlWeb'],
  rtl_web_failed_as: function(out, capacity) {
    return stringToUTF8(rtlWeb.failedAs, out, capacity);
  },

  // The name after the last "/" of the program file's path, as UTF-8.
  rtl_web_module_name: function(out, capacity) {
    var path = ENVIRONMENT_IS_NODE ? (process.argv[1] || '') : Module['console'].programFile;
    var name = path.substring(path.lastIndexOf('/') + 1);
    return stringToUTF8(name, out, capacity);
  },

  rtl_web_exit__deps: [
#if ASYNCIFY
    '$Asyncify'
#endif
  ],
  rtl_web_exit: function(code) {
    if (ENVIRONMENT_IS_NODE) process.exit(code);
    Module['console'].exit(code);
#if ASYNCIFY
    // The program's run ends here: it sleeps and is never woken, and the page drops it.
    Asyncify.handleSleep(function() {});
#endif
  },
});
