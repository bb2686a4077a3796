// Headless Chromium on a page of a folder, for the browser test and the page's timing: a static
// server on 127.0.0.1 (a port the system picks) for the folder's files, and Debian's chromium
// with a new empty profile, driven through the DevTools protocol over a pipe, with no module
// beyond Node's own.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

// ---- The static server ---------------------------------------------------------------------

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
// The site's service worker, which keeps every file of the site in the browser once it is
// registered: served only to a test that asks for it (`worker`), so that every other test sees
// each file the page asks for come from the server, when it asks for it.
const kWorker = 'service_worker.js';
// How long a test waits for the page to show what it expects.
const kPatienceMs = 30000;

// Files of the site folder only: a path that leaves it, or names anything else, is not found.
// Each reply says not to keep it (so that a reload reads the build's files), unless `cached`;
// the site's service worker is not found, unless `worker`.
function serve(root, cached = false, worker = false) {
  const files = new Set(fs.readdirSync(root));
  const served = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '') ||
                 'index.html';
    served.push(name);
    if (!files.has(name) || name.includes('/') || (name === kWorker && !worker)) {
      response.writeHead(404, {'Content-Type': 'text/plain'});
      response.end('not found');
      return;
    }
    const type = kTypes[path.extname(name)] || 'application/octet-stream';
    response.writeHead(200, cached ? {'Content-Type': type} :
                                     {'Content-Type': type, 'Cache-Control': 'no-store'});
    response.end(fs.readFileSync(path.join(root, name)));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({server, port: server.address().port, served}));
  });
}

// ---- The browser, through the DevTools protocol on a pipe ----------------------------------

// Chromium reads commands from its descriptor 3 and writes replies and events to its descriptor
// 4, each a JSON text ended by a NUL byte. Further switches (extraArgs) go before the first page.
function launch(chromium, userDataDir, extraArgs = []) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + userDataDir, '--remote-debugging-pipe', '--window-size=1000,800',
    ...extraArgs,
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

// The folder's index.html in a fresh headless Chromium: resolves to the page's session, with
// send(method, params), evaluate(expression) (its value), key(description) (a key pressed and
// released), navigate(name, until) (a file of the folder, index.html by default, until the page
// has loaded or the event `until` has come), event(method) (the next such event's parameters),
// the folder's address (origin), the profile's folder (profile), stopServer() (the server gone, the
// browser left as it is) and close() (the browser, its helpers, its profile and the server all
// gone). Options: args, further switches for the browser; cached, replies that a browser may
// keep, as a plain static server sends them; worker, the site's service worker served.
async function open(siteDir, chromium,
                    {args: extraArgs = [], cached = false, worker = false} = {}) {
  const {server, port, served} = await serve(siteDir, cached, worker);
  const stopServer = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rtl-chromium-'));
  const cdp = launch(chromium, userDataDir, extraArgs);
  // The browser gone first, then its profile: nothing of the run is left behind, also when this
  // process ends before closing it (an exit on a failure, CTest's time-out, Ctrl+C): the
  // browser's group is not ours.
  const exited = new Promise((resolve) => cdp.browser.on('exit', resolve));
  let closed = false;
  const killNow = () => {
    if (closed) return;
    closed = true;
    try {
      process.kill(-cdp.browser.pid, 'SIGKILL');
    } catch (e) {
      // the group has ended already
    }
    // A moment for the killed processes to let go of the profile.
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 500);
    fs.rmSync(userDataDir, {recursive: true, force: true, maxRetries: 20, retryDelay: 100});
  };
  process.on('exit', killNow);
  // On a signal the browser is closed as a user closes it first, which ends its helpers too.
  const stop = async (signal) => {
    await Promise.race([cdp.send('Browser.close').catch(() => {}), sleep(3000)]);
    await Promise.race([exited, sleep(3000)]);
    killNow();
    process.exit(signal === 'SIGINT' ? 130 : 143);
  };
  process.once('SIGTERM', stop);
  process.once('SIGINT', stop);
  const close = async () => {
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
    closed = true;
    process.removeListener('exit', killNow);
    process.removeListener('SIGTERM', stop);
    process.removeListener('SIGINT', stop);
  };
  try {
    const {targetId} = await cdp.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await cdp.send('Target.attachToTarget', {targetId, flatten: true});
    const send = (method, params) => cdp.send(method, params, sessionId);
    await send('Page.enable');
    await send('Runtime.enable');
    const evaluate = async (expression) =>
      (await send('Runtime.evaluate', {expression, returnByValue: true, awaitPromise: true}))
          .result.value;
    const key = async (description) => {
      await send('Input.dispatchKeyEvent', {type: 'keyDown', ...description});
      await send('Input.dispatchKeyEvent', {type: 'keyUp', key: description.key,
                                            code: description.code,
                                            windowsVirtualKeyCode: description.windowsVirtualKeyCode});
    };
    const origin = 'http://127.0.0.1:' + port;
    const navigate = async (name = '', until = 'Page.loadEventFired') => {
      const loaded = cdp.event(until, sessionId);
      await send('Page.navigate', {url: origin + '/' + name});
      await loaded;
    };
    const event = (method) => cdp.event(method, sessionId);
    // The console's text; '' while a page is still on its way in (a navigation not awaited
    // leaves no screen yet).
    const screenText = async () =>
      (await evaluate("document.getElementById('screen')?.textContent")) ?? '';
    // Waits until the console's text satisfies `predicate`; returns it.
    const awaitText = async (what, predicate) => {
      const start = Date.now();
      let text = '';
      while (Date.now() - start < kPatienceMs) {
        text = await screenText();
        if (predicate(text)) return text;
        await sleep(20);
      }
      throw new Error('waited in vain for ' + what + '; the console shows:\n' + text.slice(-3000));
    };
    // Waits until the page's JavaScript `expression` is true.
    const awaitTrue = async (what, expression) => {
      const start = Date.now();
      while (Date.now() - start < kPatienceMs) {
        if (await evaluate(expression)) return;
        await sleep(50);
      }
      throw new Error('waited in vain for ' + what);
    };
    return {send, evaluate, key, navigate, event, screenText, awaitText, awaitTrue, close,
            stopServer, served, origin, profile: userDataDir, errors: cdp.errors};
  } catch (error) {
    await close();
    throw error;
  }
}

module.exports = {open, sleep, kPatienceMs};
