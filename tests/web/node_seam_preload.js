// Loaded before a program of the WebAssembly build (node --require node_seam_preload.js
// pwcalc.js), for tests/web/node_seam_test.js:
// - RTL_FAIL_CALL=read or write: Node's fs.readSync on descriptor 0 or fs.writeSync on
//   descriptor 1 throws as Node does for a failed call, with the error named by RTL_FAIL_CODE
//   ("ENOSPC") and the host's number of that name; with RTL_FAIL_CODE empty, an error that
//   carries no code.
// - RTL_NONBLOCKING_STDIN=1: standard input, a pipe, is made non-blocking, as Node makes it
//   once process.stdin is used (libuv makes a child's standard descriptors blocking as it starts
//   it, so a parent cannot leave them so).
'use strict';

if (process.env.RTL_NONBLOCKING_STDIN === '1') void process.stdin;  // its handle is made then

const fs = require('fs');
const os = require('os');

const call = process.env.RTL_FAIL_CALL;
const code = process.env.RTL_FAIL_CODE || '';

function fail() {
  const error = new Error(code === '' ? 'failed' : code + ': failed, ' + call);
  if (code !== '') {
    error.code = code;
    error.errno = -os.constants.errno[code];
    error.syscall = call;
  }
  throw error;
}

if (call === 'read' || call === 'write') {
  const name = call === 'read' ? 'readSync' : 'writeSync';
  const fd = call === 'read' ? 0 : 1;
  const real = fs[name];
  fs[name] = function(descriptor, ...rest) {
    if (descriptor === fd) fail();
    return real.call(this, descriptor, ...rest);
  };
}
