// The site offline and installable, in headless Chromium (chromium.js): a copy of the site folder
// served on 127.0.0.1 with its service worker. After the first visit the worker keeps every file
// of the site under a cache named by the project's version, and Chromium finds nothing that keeps
// the page from being installed. A new release published beside the open page leaves that page
// on its own release; one half published is refused; a whole one takes over once no page of the
// old one is open, and the old one's cache goes. Then, with the network off and the server
// stopped, a reload shows the page and both programs run, their dialogues compared with the
// cases files (tests/e2e); a manual page opens too, and the page from the disk still works.
//
//   node offline_test.js SITE-DIR CHROMIUM CMAKE
//
// CMAKE runs web/make_worker.cmake, which writes the new release's worker. Exit code 0 when
// everything holds, 1 with the differences otherwise.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const {open, sleep, kPatienceMs} = require('./chromium.js');
const cases = require('./cases_file.js');

const [siteArg, chromium, cmake] = process.argv.slice(2);
if (!siteArg || !chromium || !cmake) {
  console.error('usage: node offline_test.js SITE-DIR CHROMIUM CMAKE');
  process.exit(2);
}

const kSource = path.join(__dirname, '..', '..');
const kWorker = 'service_worker.js';

const pwcalc = cases.load(path.join(kSource, 'tests', 'e2e', 'pwcalc.cases'));
const costab = cases.load(path.join(kSource, 'tests', 'e2e', 'costab.cases'));
// pwcalc's case x_1 as the console shows it, with 1 typed and echoed; costab's table.
const kPwcalcDialogue = cases.shown(pwcalc.cases.x_1.stdout).replace('x= ', 'x= 1\n');
const kTable = cases.shown(costab.defined.table);
// The project's version, as the build gives it to the worker.
const kVersion = /project\(\s*\w+\s+VERSION\s+([0-9.]+)/.exec(
    fs.readFileSync(path.join(kSource, 'CMakeLists.txt'), 'utf8'))[1];

// The release a site's worker names: {version, cache, prefix, files: [{name, sha256}]}.
function releaseOf(siteDir) {
  const text = fs.readFileSync(path.join(siteDir, kWorker), 'utf8');
  return JSON.parse(/const kRelease = (\{[\s\S]*?\n\});/.exec(text)[1]);
}

// A new release of the site in `siteDir`: `change` applied to its files, then its worker
// written anew by the build's own step.
function publish(siteDir, change) {
  const release = releaseOf(siteDir);
  change();
  const names = release.files.map((file) => file.name).join(';');
  childProcess.execFileSync(cmake, [
    '-DSITE=' + siteDir, '-DFILES=' + names, '-DNAME=' + release.prefix.replace(/-$/, ''),
    '-DVERSION=' + release.version, '-DTEMPLATE=' + path.join(kSource, 'web', kWorker),
    '-DOUTPUT=' + path.join(siteDir, kWorker), '-P',
    path.join(kSource, 'web', 'make_worker.cmake')]);
  return releaseOf(siteDir);
}

async function main() {
  const failures = [];
  const check = (what, actual, expected) => {
    if (JSON.stringify(actual) !== JSON.stringify(expected)) {
      failures.push(what + ':\n  expected ' + JSON.stringify(expected).slice(-800) +
                    '\n  actual   ' + JSON.stringify(actual).slice(-800));
    }
  };
  // A copy of the site, which the test publishes new releases into.
  const siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'rtl-site-'));
  fs.cpSync(siteArg, siteDir, {recursive: true});
  const page = await open(siteDir, chromium, {worker: true});
  const timer = setTimeout(() => {
    console.error('the browser did not finish in time\n' + failures.join('\n\n') + '\n' +
                  page.errors());
    page.close().then(() => process.exit(1));
  }, 6 * kPatienceMs);
  try {
    const {send, evaluate, awaitText, awaitTrue} = page;
    const typeLine = async (text) => {
      for (const c of text) {
        await page.key({key: c, code: 'Digit' + c, text: c, unmodifiedText: c,
                        windowsVirtualKeyCode: c.charCodeAt(0)});
      }
      await page.key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
    };
    // The site's caches: each name with the names of the files it keeps.
    const cachesNow = () => evaluate(`caches.keys().then((names) => Promise.all(names.map(
        (name) => caches.open(name).then((cache) => cache.keys()).then((requests) =>
            [name, requests.map((r) => new URL(r.url).pathname.slice(1)).sort()]))))
        .then(Object.fromEntries)`);
    const siteFiles = () => fs.readdirSync(siteDir).filter((name) => name !== kWorker).sort();
    // The registration's workers, by state.
    const workers = () => evaluate(`navigator.serviceWorker.getRegistration().then((r) => r ? {
        active: r.active?.state ?? null, waiting: r.waiting?.state ?? null,
        installing: r.installing?.state ?? null} : null)`);
    const controlled = () => evaluate('navigator.serviceWorker.controller !== null');
    const marker = (name) => evaluate(`fetch('${name}').then((r) => r.text())
        .then((text) => (/<!-- (release \\w+) -->/.exec(text) || [null, 'first'])[1])`);

    // ---- The first visit: the worker keeps the whole site, named by the version ----
    await page.navigate();
    await awaitText('the prompt', (t) => t.endsWith('x= '));
    check('the first visit is not served by a worker', await controlled(), false);
    await awaitTrue('the worker active', `navigator.serviceWorker.ready.then((r) =>
        r.active.state === 'activated' || new Promise((resolve) => r.active.addEventListener(
            'statechange', () => resolve(r.active.state === 'activated'))))`);
    const first = releaseOf(siteDir);
    check('the cache is named by the project\'s version',
          first.cache.startsWith('pwcalc-' + kVersion + '-'), true);
    check('the worker keeps every file of the site', await cachesNow(),
          {[first.cache]: siteFiles()});
    const {installabilityErrors} = await send('Page.getInstallabilityErrors');
    check('Chromium\'s installability errors', installabilityErrors, []);
    const manifest = await send('Page.getAppManifest');
    check('the manifest is read without errors', manifest.errors, []);
    await page.navigate();
    await awaitText('the prompt served by the worker', (t) => t.endsWith('x= '));
    check('a reload is served by the worker', await controlled(), true);

    // ---- A new release half published: refused, the page's release stays whole ----
    const pwcalcPage = path.join(siteDir, 'pwcalc.html');
    const pwcalcBefore = fs.readFileSync(pwcalcPage);
    const mark = (name, release) => fs.appendFileSync(path.join(siteDir, name),
                                                      '<!-- release ' + release + ' -->\n');
    publish(siteDir, () => mark('pwcalc.html', 'half'));
    fs.writeFileSync(pwcalcPage, pwcalcBefore);  // its worker is out, one of its files not yet
    await evaluate('navigator.serviceWorker.getRegistration().then((r) => r.update()).then(' +
                   '() => "updated", (e) => String(e))');
    await awaitTrue('the half release refused', `navigator.serviceWorker.getRegistration()
        .then((r) => r.installing === null)`);
    check('the workers after a half release', await workers(),
          {active: 'activated', waiting: null, installing: null});
    check('the caches after a half release', Object.keys(await cachesNow()), [first.cache]);

    // ---- A whole release: it waits while the page of the first is open ----
    const second = publish(siteDir, () => {
      mark('index.html', 'second');
      mark('pwcalc.html', 'second');
    });
    check('the second release has a cache of its own', second.cache !== first.cache, true);
    await page.navigate();
    await awaitText('the prompt of the first release', (t) => t.endsWith('x= '));
    await awaitTrue('the second release installed', `navigator.serviceWorker.getRegistration()
        .then((r) => r.waiting !== null)`);
    check('the workers while a page of the first release is open', await workers(),
          {active: 'activated', waiting: 'installed', installing: null});
    check('the open page is of the first release', await marker('index.html'), 'first');
    check('its manual page is of the first release', await marker('pwcalc.html'), 'first');
    check('both caches, each whole', await cachesNow(),
          {[first.cache]: siteFiles(), [second.cache]: siteFiles()});
    // No page of the first release open any more: the second takes over, the first's cache goes.
    await send('Page.navigate', {url: 'about:blank'});
    await sleep(200);
    await page.navigate();
    await awaitText('the prompt of the second release', (t) => t.endsWith('x= '));
    await awaitTrue('the second release active', `navigator.serviceWorker.getRegistration()
        .then((r) => r.waiting === null && r.active.state === 'activated')`);
    check('the page is of the second release', await marker('index.html'), 'release second');
    check('its manual page is of the second release', await marker('pwcalc.html'),
          'release second');
    check('the caches after the second release took over', await cachesNow(),
          {[second.cache]: siteFiles()});

    // ---- Offline: no network, no server; a reload, both programs, a manual page ----
    await send('Network.enable');
    await send('Network.emulateNetworkConditions',
               {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
    await page.stopServer();
    const servedBefore = page.served.length;
    await page.navigate();
    await awaitText('the prompt offline', (t) => t.endsWith('x= '));
    await typeLine('1');
    let text = await awaitText('pwcalc\'s answer offline', (t) => t.endsWith('y=6.7778\n'));
    check('pwcalc offline', text, kPwcalcDialogue);
    await evaluate(`(() => {
      const choice = document.getElementById('program');
      choice.value = 'costab';
      choice.dispatchEvent(new Event('change'));
    })()`);
    text = await awaitText('costab\'s table offline', (t) => t.endsWith(kTable));
    check('costab offline', text.slice(text.length - kTable.length), kTable);
    await page.navigate('pwcalc.html');
    const manual = await evaluate("document.querySelector('a[href=\"index.html\"]') !== null &&" +
                                  " document.title.split(':')[0]");
    check('the manual page offline, with its way back', manual, 'pwcalc(1)');
    check('nothing reached the server offline', page.served.slice(servedBefore), []);
    // Opened from the disk, with no worker, it works as before.
    await send('Page.navigate', {url: 'file://' + path.resolve(siteDir, 'index.html')});
    await awaitText('the prompt of the page from the disk', (t) => t.endsWith('x= '));
    await typeLine('1');
    text = await awaitText('the answer from the disk', (t) => t.endsWith('y=6.7778\n'));
    check('pwcalc from the disk', text, kPwcalcDialogue);
  } catch (error) {
    failures.push(String(error.stack || error));
  } finally {
    clearTimeout(timer);
    await page.close();
    fs.rmSync(siteDir, {recursive: true, force: true});
  }
  if (failures.length > 0) {
    console.error(failures.join('\n\n'));
    process.exit(1);
  }
  console.log('the site is kept whole, one release at a time, and works offline');
}

main();
