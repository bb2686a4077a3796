// The web page in a real browser: serves the site folder on 127.0.0.1 (a port the system picks),
// opens it in headless Chromium, driven through the DevTools protocol over a pipe (no module
// beyond Node's own), types into the console with real key events and compares the console's
// text with what each dialogue shows on a console window.
//
//   node browser_test.js SITE-DIR CHROMIUM SCREENSHOT.png
//
// Exit code 0 when every dialogue matches, 1 with the differences otherwise.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [siteDir, chromium, screenshotPath] = process.argv.slice(2);
if (!siteDir || !chromium || !screenshotPath) {
  console.error('usage: node browser_test.js SITE-DIR CHROMIUM SCREENSHOT.png');
  process.exit(2);
}

const kPatienceMs = 30000;

// ---- The static server ---------------------------------------------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

// Files of the site folder only: a path that leaves it, or names anything else, is not found.
function serve(root) {
  const files = new Set(fs.readdirSync(root));
  const served = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
                 'index.html';
    served.push(name);
    if (!files.has(name) || name.includes('/')) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
      return;
    }
    const type = kTypes[path.extname(name)] || 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-store'});
    response.end(fs.readFileSync(path.join(root, name)));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({server, port: server.address().port, served}));
  });
}

// ---- The browser, through the DevTools protocol on a pipe ----------------------------------

// Chromium reads commands from its descriptor 3 and writes replies and events to its descriptor
// 4, each a JSON text ended by a NUL byte.
function launch(userDataDir) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + userDataDir, '--remote-debugging-pipe', '--window-size=1000,800',
  ];
  // The sandbox needs a user other than root.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  args.push('about:blank');
  // A process group of its own, so that its helper processes end with it.
  const browser = childProcess.spawn(chromium, args, {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'],
    detached: true,
  });
  let errors = '';
  browser.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  const toBrowser = browser.stdio[3], fromBrowser = browser.stdio[4];
  let nextId = 1;
  const replies = new Map();
  const listeners = [];
  let pending = Buffer.alloc(0);
  fromBrowser.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    for (let end; (end = pending.indexOf(0)) >= 0;) {
      const message = JSON.parse(pending.subarray(0, end).toString('utf8'));
      pending = pending.subarray(end + 1);
      if (message.id !== undefined && replies.has(message.id)) {
        const {resolve, reject} = replies.get(message.id);
        replies.delete(message.id);
        if (message.error) reject(new Error(JSON.stringify(message.error))); else resolve(message.result);
      } else if (message.method) {
        for (const listen of listeners.slice()) listen(message);
      }
    }
  });
  function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    const message = {id, method, params};
    if (sessionId) message.sessionId = sessionId;
    toBrowser.write(JSON.stringify(message) + '\0');
    return new Promise((resolve, reject) => replies.set(id, {resolve, reject}));
  }
  function event(method, sessionId) {
    return new Promise((resolve) => {
      const listen = (message) => {
        if (message.method === method && message.sessionId === sessionId) {
          listeners.splice(listeners.indexOf(listen), 1);
          resolve(message.params);
        }
      };
      listeners.push(listen);
    });
  }
  return {browser, send, event, errors: () => errors};
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// ---- The dialogues -------------------------------------------------------------------------

const kHead = ['y=a+a/(a+1)+2.5x', 'введите'];
const kPwcalcOne = [
  ...kHead, 'x= 1', 'При x>=-2 a=3.5x', 'Вычисление происходит по формуле', 'y=6x+3.5x/(3.5x+1)',
  'y=6.7778',
];
const kPwcalcMinusOne = [...kHead, 'x= -1', 'введено недопустимое значение x'];
const kPwcalcCommaFive = [
  ...kHead, 'x= 1,5', 'Exception EInOutError in module pwcalc.js at 00000000.',
  'Invalid numeric input.', '', '[pwcalc ended with exit code 1; press Enter to run it again]', '',
];
// The table's lines as a console shows them, from the table the e2e cases define.
const kCostab = [];
{
  const cases = fs.readFileSync(path.join(__dirname, '..', 'e2e', 'costab.cases'), 'latin1');
  for (const m of cases.matchAll(/^define table "(.*)\\r\\n"$/gm)) kCostab.push(m[1]);
}

function ended(program, code) {
  return '[' + program + ' ended with exit code ' + code + '; press Enter to run it again]';
}

async function main() {
  const {server, port, served} = await serve(siteDir);
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rtl-chromium-'));
  const cdp = launch(userDataDir);
  const failures = [];
  let session;
  // The browser gone first, then its profile: nothing of the run is left behind.
  const exited = new Promise((resolve) => cdp.browser.on('exit', resolve));
  const cleanUp = async () => {
    // Closed as a user closes it, so that it writes its profile to the end; then its whole group.
    await Promise.race([cdp.send('Browser.close').catch(() => {}), sleep(3000)]);
    await Promise.race([exited, sleep(3000)]);
    try {
      process.kill(-cdp.browser.pid, 'SIGKILL');
    } catch (e) {
      // the group has ended already
    }
    server.close();
    fs.rmSync(userDataDir, {recursive: true, force: true, maxRetries: 20, retryDelay: 100});
  };
  const timer = setTimeout(() => {
    console.error('the browser did not finish in time\n' + cdp.errors());
    cleanUp().then(() => process.exit(1));
  }, 4 * kPatienceMs);
  try {
    const {targetId} = await cdp.send('Target.createTarget', {url: 'about:blank'});
    ({sessionId: session} = await cdp.send('Target.attachToTarget', {targetId, flatten: true}));
    const send = (method, params) => cdp.send(method, params, session);
    await send('Page.enable');
    await send('Runtime.enable');
    const evaluate = async (expression) =>
      (await send('Runtime.evaluate', {expression, returnByValue: true})).result.value;
    const screenText = () => evaluate("document.getElementById('screen').textContent");

    const loaded = cdp.event('Page.loadEventFired', session);
    await send('Page.navigate', {url: 'http://127.0.0.1:' + port + '/'});
    await loaded;

    // Waits until the console's text, cursor aside, ends with `tail`; returns it as lines.
    const awaitText = async (what, predicate) => {
      const start = Date.now();
      let text = '';
      while (Date.now() - start < kPatienceMs) {
        text = (await screenText()).replace(/\u2588$/, '');
        if (predicate(text)) return text;
        await sleep(20);
      }
      throw new Error('waited in vain for ' + what + '; the console shows:\n' + text);
    };
    const key = async (description) => {
      await send('Input.dispatchKeyEvent', {type: 'keyDown', ...description});
      await send('Input.dispatchKeyEvent', {type: 'keyUp', key: description.key, code: description.code,
                                            windowsVirtualKeyCode: description.windowsVirtualKeyCode});
    };
    const typeText = async (text) => {
      for (const c of text) {
        const code = /[0-9]/.test(c) ? 'Digit' + c : c === '-' ? 'Minus' : c === ',' ? 'Comma' : '';
        await key({key: c, code, text: c, unmodifiedText: c,
                   windowsVirtualKeyCode: c.toUpperCase().charCodeAt(0)});
      }
    };
    const pressEnter = () => key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
    const check = (what, actual, expected) => {
      if (actual !== expected) {
        failures.push(what + ':\n  expected ' + JSON.stringify(expected) + '\n  actual   ' +
                      JSON.stringify(actual));
      }
    };
    const linesOf = (text) => text.split('\n');
    const keepsWaiting = async (what) => {
      await sleep(300);
      const text = await screenText();
      if (/ended with exit code/.test(text)) failures.push(what + ': the program ended instead of waiting');
    };

    // pwcalc, 1: the three Russian lines and y, then it waits for Enter.
    await awaitText('the prompt', (t) => t.endsWith('x= '));
    const promptShown = await screenText();
    check('pwcalc before the number', linesOf(promptShown.replace(/\u2588$/, '')).join('|'),
          [...kHead, 'x= '].join('|'));
    await typeText('1');
    await pressEnter();
    let text = await awaitText('y=', (t) => t.includes('y=6.7778'));
    check('pwcalc 1', text, kPwcalcOne.join('\n') + '\n');
    await keepsWaiting('pwcalc 1');
    // The page's head and its console, as the README shows them.
    const box = await evaluate(
        "(() => { const r = document.getElementById('console').getBoundingClientRect();" +
        " return {width: Math.ceil(r.right + 16), height: Math.ceil(r.bottom + 16)}; })()");
    const {data} = await send('Page.captureScreenshot',
                              {format: 'png', clip: {x: 0, y: 0, ...box, scale: 1}});
    fs.writeFileSync(screenshotPath, Buffer.from(data, 'base64'));
    await pressEnter();
    text = await awaitText('the end of pwcalc', (t) => t.includes('ended with exit code'));
    check('pwcalc 1 at its end', text, [...kPwcalcOne, '', ended('pwcalc', 0), ''].join('\n'));

    // Enter runs it again; -1 is refused.
    await pressEnter();
    await awaitText('the prompt again', (t) => t.endsWith('x= '));
    await typeText('-1');
    await pressEnter();
    text = await awaitText('the refusal', (t) => t.includes('недопустимое'));
    check('pwcalc -1', text, kPwcalcMinusOne.join('\n') + '\n');
    await keepsWaiting('pwcalc -1');
    await pressEnter();
    await awaitText('the end of pwcalc -1', (t) => t.includes(ended('pwcalc', 0)));

    // 1,5: the error report as on a terminal, and exit code 1.
    await pressEnter();
    await awaitText('the prompt a third time', (t) => t.endsWith('x= '));
    await typeText('1,5');
    await pressEnter();
    text = await awaitText('the report', (t) => t.includes('ended with exit code'));
    check('pwcalc 1,5', text, kPwcalcCommaFive.join('\n'));

    // costab, chosen with the keyboard: its 42 lines, then it waits for Enter.
    await evaluate("document.getElementById('program').focus()");
    await key({key: 'ArrowDown', code: 'ArrowDown', windowsVirtualKeyCode: 40});
    text = await awaitText('the table', (t) => t.split('\n').length > 42);
    check('costab', text, kCostab.join('\n') + '\n');
    check('costab\'s line count', kCostab.length, 42);
    await keepsWaiting('costab');
    await evaluate("document.getElementById('keys').focus()");
    await pressEnter();
    text = await awaitText('the end of costab', (t) => t.includes('ended with exit code'));
    check('costab at its end', text, [...kCostab, '', ended('costab', 0), ''].join('\n'));

    // The page keeps nothing, and asked for nothing but its own files.
    check('stored', await evaluate('localStorage.length + sessionStorage.length'), 0);
    const foreign = served.filter((name) => !fs.existsSync(path.join(siteDir, name)));
    check('requests for files the site lacks', foreign.join(' '), '');
  } catch (error) {
    failures.push(String(error.stack || error));
  } finally {
    clearTimeout(timer);
    await cleanUp();
  }
  if (failures.length > 0) {
    console.error(failures.join('\n\n'));
    process.exit(1);
  }
  console.log('the page shows every dialogue as a console does; screenshot: ' + screenshotPath);
}

main();
