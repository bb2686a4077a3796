// The web build's OS seam under Node.js (src/rtl/io/os_web.js), where the end-to-end cases do not
// take it: each error of a failed read or write and the report's text for it, the command as
// npm installs it at a terminal, standard streams on /dev/null opened one way, and an empty
// non-blocking pipe that is written later.
//
//   node --test tests/web/node_seam_test.js      (RTL_PROGRAM_DIR: the folder of pwcalc.js)
'use strict';

const assert = require('node:assert');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');

const {load} = require('./cases_file.js');

const kCases = path.join(__dirname, '..', 'e2e');
const pwcalc = load(path.join(kCases, 'pwcalc.cases'));
const report = load(path.join(kCases, 'report.cases')).defined;
const kProgram = path.join(process.env.RTL_PROGRAM_DIR || '.', 'pwcalc.js');
const kPreload = path.join(__dirname, 'node_seam_preload.js');

// The report of an I/O error from `module`, at offset 00000000 (WebAssembly code has no
// address), with `message` (its dot and line end included) and the empty line.
function inOutReport(module, message) {
  return report.in_out_error.replace('%MODULE%', module).replace('%ADDR%', '00000000') +
      message + '\r\n';
}

function run(args, options) {
  return childProcess.spawnSync(process.execPath, args, {encoding: 'latin1', ...options});
}

// ---- Each error of a failed call -----------------------------------------------------------
// The codes whose meaning a text of the run-time states get that text, by Node's name of the
// code; any other gives its number as Node gives it. An error without a code is EIO (5).

const kErrors = [
  ['ENOENT', 'file_not_found'],
  ['EACCES', 'file_access_denied'],
  ['EPERM', 'file_access_denied'],
  ['EMFILE', 'too_many_open_files'],
  ['ENFILE', 'too_many_open_files'],
  ['ENOSPC', 'disk_full'],
  ['EDQUOT', 'disk_full'],
  ['EIO', null],
  ['ENAMETOOLONG', null],
  ['EINVAL', null],
  ['EBADF', null],
  ['ENETDOWN', null],
  ['ENETUNREACH', null],
  ['ECONNRESET', null],
  ['EISCONN', null],
  ['', null],
];

for (const call of ['read', 'write']) {
  test(`each error of a failed ${call} is reported by its meaning`, () => {
    for (const [code, defined] of kErrors) {
      const number = code === '' ? 5 : os.constants.errno[code];
      const message = defined !== null ? report[defined] : `I/O error ${number}.\r\n`;
      const result = run(['--require', kPreload, kProgram], {
        input: '1\r\n\r\n',
        env: {...process.env, RTL_FAIL_CALL: call, RTL_FAIL_CODE: code},
      });
      assert.strictEqual(result.stderr, inOutReport('pwcalc.js', message), `${call} ${code}`);
      assert.strictEqual(result.status, 1, `${call} ${code}`);
      // A failed read comes after the opening lines, which a pipe receives before the report.
      assert.strictEqual(result.stdout, call === 'read' ? pwcalc.defined.opening : '',
                         `${call} ${code}`);
    }
  });
}

// ---- The installed command at a terminal -----------------------------------------------------
// The program as npm installs it (npm/make_package.cmake: its .js after a "#!/usr/bin/env node"
// line), run on a pseudo-terminal by script(1): its lines are shown as they are written, in
// UTF-8, the typed line is echoed, it waits for Enter, and a number that is no number ends it
// with the report naming the command.

function haveScript() {
  return childProcess.spawnSync('script', ['--version']).status === 0;
}

// What a UTF-8 terminal shows of CP866 text, without its carriage returns.
function onScreen(cp866) {
  return new TextDecoder('ibm866').decode(Buffer.from(cp866, 'latin1')).replace(/\r/g, '');
}

// The command on a terminal of its own. Each of `lines` is [what the screen shows, the keys
// typed then]: the keys are typed a moment after it shows, once the program has had the time to
// go on without them (waiting records whether it was still running then).
function atTerminal(command, lines) {
  return new Promise((resolve) => {
    const child = childProcess.spawn('script', ['-qefc', command, '/dev/null'],
                                     {env: {...process.env, LC_ALL: 'C.UTF-8'}});
    let shown = '';
    let next = 0;
    const waiting = [];
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      shown += chunk.replace(/\r/g, '');
      if (next < lines.length && shown.includes(lines[next][0])) {
        const keys = lines[next++][1];
        setTimeout(() => {
          waiting.push(child.exitCode === null);
          child.stdin.write(keys);
        }, 200);
      }
    });
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
    child.on('close', (status) => {
      clearTimeout(timer);
      resolve({status, shown, waiting});
    });
  });
}

test('the installed command at a terminal', {skip: !haveScript() && 'no script(1)'}, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rtl-node-tty-'));
  try {
    // The program as npm installs it: its .js after the line npm/make_package.cmake puts first.
    const command = path.join(dir, 'pwcalc');
    fs.writeFileSync(command, '#!/usr/bin/env node\n' + fs.readFileSync(kProgram, 'latin1'),
                     {encoding: 'latin1', mode: 0o755});
    const opening = onScreen(pwcalc.defined.opening);
    const rest = onScreen(pwcalc.defined.from_minus_2) + 'y=6.7778\n';
    // The prompt shows before anything is typed, the program waiting; the echoed 1, the case and
    // y after it, the program waiting for Enter.
    const dialogue = await atTerminal(command, [[opening, '1\r'], ['y=6.7778', '\r']]);
    assert.strictEqual(dialogue.status, 0, dialogue.shown);
    assert.deepStrictEqual(dialogue.waiting, [true, true], dialogue.shown);
    assert.strictEqual(dialogue.shown, opening + '1\n' + rest + '\n');
    // A number that is no number: the report names the command.
    const failed = await atTerminal(command, [[opening, '1,5\r']]);
    assert.strictEqual(failed.status, 1, failed.shown);
    assert.strictEqual(failed.shown, opening + '1,5\n' +
                       onScreen(inOutReport('pwcalc', report.invalid_numeric_input)));
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// ---- /dev/null opened one way --------------------------------------------------------------
// Node opens /dev/null both ways for a standard stream that the process was started without, so
// the seam takes /dev/null open both ways as not open; opened one way, as a shell's redirection
// opens it, it is open: standard input at its end at once, standard output taking everything.

test('standard input a read-only /dev/null is at its end', () => {
  const input = fs.openSync('/dev/null', 'r');
  try {
    const result = run([kProgram], {stdio: [input, 'pipe', 'pipe']});
    assert.strictEqual(result.stderr, '');
    assert.strictEqual(result.stdout, pwcalc.cases.empty_input.stdout);
    assert.strictEqual(result.status, 0);
  } finally {
    fs.closeSync(input);
  }
});

test('standard output a write-only /dev/null takes the output', () => {
  const output = fs.openSync('/dev/null', 'w');
  try {
    const result = run([kProgram], {input: '1\r\n\r\n', stdio: ['pipe', output, 'pipe']});
    assert.strictEqual(result.stderr, '');
    assert.strictEqual(result.status, 0);
  } finally {
    fs.closeSync(output);
  }
});

// ---- An empty non-blocking pipe written later ----------------------------------------------
// Standard input a FIFO made non-blocking, with a writer that holds it open and writes the number
// only after the program has started: its reads find nothing at first (EAGAIN), and it waits for
// the line instead of failing or taking it as the end of input.

test('an empty non-blocking pipe written later is waited for', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'rtl-node-fifo-'));
  const fifo = path.join(dir, 'in');
  childProcess.execFileSync('mkfifo', [fifo]);
  const reader = fs.openSync(fifo, fs.constants.O_RDONLY | fs.constants.O_NONBLOCK);
  const writer = fs.openSync(fifo, 'w');
  try {
    const child = childProcess.spawn(process.execPath, ['--require', kPreload, kProgram], {
      stdio: [reader, 'pipe', 'pipe'],
      env: {...process.env, RTL_NONBLOCKING_STDIN: '1'},
    });
    let stdout = '';
    let stderr = '';
    child.stdout.setEncoding('latin1');
    child.stderr.setEncoding('latin1');
    child.stdout.on('data', (chunk) => stdout += chunk);
    child.stderr.on('data', (chunk) => stderr += chunk);
    const status = new Promise((resolve) => child.on('close', resolve));
    await new Promise((resolve) => setTimeout(resolve, 300));
    fs.writeSync(writer, '1\r\n');
    await new Promise((resolve) => setTimeout(resolve, 100));
    fs.writeSync(writer, '\r\n');
    assert.strictEqual(await status, 0, stderr);
    assert.strictEqual(stderr, '');
    assert.strictEqual(stdout, pwcalc.cases.x_1.stdout);
  } finally {
    fs.closeSync(reader);
    fs.closeSync(writer);
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
