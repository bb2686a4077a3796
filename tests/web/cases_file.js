// The end-to-end cases files (tests/e2e/*.cases, the form tests/e2e/cases_file.h reads) for the
// browser test: their defined texts and their cases, so that every text the programs write is
// written once, in the program's own cases file. Texts are byte strings, one character a byte.
//
//   const cases = load('tests/e2e/pwcalc.cases');
//   cases.defined.opening            the bytes of `define opening ...`
//   cases.cases.x_1.stdin            the bytes of the case's stdin; .stdout, .stderr, .exit
'use strict';

const fs = require('fs');
const path = require('path');

const kEscapes = {r: '\r', n: '\n', t: '\t', '\\': '\\', '"': '"'};

// The bytes of the quoted strings and defined names of `rest`, joined.
function strings(rest, defined, where) {
  let bytes = '';
  const token = /\s*(?:([A-Za-z0-9_]+)|"((?:[^"\\]|\\x[0-9A-Fa-f]{2}|\\[rnt\\"])*)")/gy;
  let match;
  while (token.lastIndex < rest.length && (match = token.exec(rest)) !== null) {
    if (match[1] !== undefined) {
      if (!(match[1] in defined)) throw new Error(where + ': ' + match[1] + ' is not defined');
      bytes += defined[match[1]];
    } else {
      bytes += match[2].replace(/\\(x[0-9A-Fa-f]{2}|.)/g, (all, e) =>
        e[0] === 'x' ? String.fromCharCode(parseInt(e.slice(1), 16)) : kEscapes[e]);
    }
  }
  if (rest.slice(token.lastIndex).trim() !== '') throw new Error(where + ': expected a string');
  return bytes;
}

function read(file, result, loaded) {
  const full = path.resolve(file);
  if (loaded.has(full)) return;
  loaded.add(full);
  let current = null;
  fs.readFileSync(full, 'latin1').split('\n').forEach((text, index) => {
    const line = text.replace(/\r$/, '');
    if (line === '' || line.startsWith('#')) return;
    const space = line.indexOf(' ');
    const key = space < 0 ? line : line.slice(0, space);
    const rest = space < 0 ? '' : line.slice(space + 1);
    const where = full + ':' + (index + 1);
    if (key === 'case') {
      current = {};
      result.cases[rest.trim()] = current;
    } else if (key === 'end') {
      current = null;
    } else if (current !== null) {
      const texts = ['stdin', 'stdout', 'stderr'];
      const value = texts.includes(key) ? strings(rest, result.defined, where) : rest;
      current[key] = (current[key] || '') + value;
    } else if (key === 'include') {
      read(path.join(path.dirname(full), rest), result, loaded);
    } else if (key === 'define') {
      const name = rest.split(' ')[0];
      result.defined[name] = (result.defined[name] || '') +
                             strings(rest.slice(name.length), result.defined, where);
    } else {
      throw new Error(where + ': ' + key + ' outside a case');
    }
  });
}

function load(file) {
  const result = {defined: {}, cases: {}};
  read(file, result, new Set());
  return result;
}

// Bytes of the programs' output as the page shows them: CP866 decoded, CR LF as a line end.
function shown(bytes) {
  return new TextDecoder('ibm866').decode(Buffer.from(bytes, 'latin1')).replace(/\r\n/g, '\n');
}

module.exports = {load, shown};
