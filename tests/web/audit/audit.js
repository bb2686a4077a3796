// The site's audit: the site folder served on 127.0.0.1 and opened in headless Chromium
// (../chromium.js); Lighthouse at its mobile and desktop presets on the page, and axe-core on the
// page in each state a user meets and on each manual page. Both are pinned by this folder's
// package-lock.json (npm ci --prefix tests/web/audit). Besides, in those states: no refusal of
// the page's security policy, no manual page wider than a phone, each with its way back to the
// page, and no file asked for that the site lacks.
//
//   node audit.js SITE-DIR [CHROMIUM]      (CHROMIUM: else $CHROME_PATH, else chromium)
//
// Prints every category's score and every failing audit; exit code 0 when accessibility, best
// practices and SEO score 100 and performance at least 98 at both presets, and nothing else
// above is found; 1 otherwise.
'use strict';

const fs = require('fs');
const path = require('path');

const {open, sleep} = require('../chromium.js');
const cases = require('../cases_file.js');

const [siteDir, chromiumArg] = process.argv.slice(2);
const chromium = chromiumArg || process.env.CHROME_PATH || 'chromium';
if (!siteDir) {
  console.error('usage: node audit.js SITE-DIR [CHROMIUM]');
  process.exit(2);
}
// Without its tools the audit is skipped (exit code 77, which CTest reports as skipped), unless
// CI=true demands it, as CI services set it.
if (!fs.existsSync(path.join(__dirname, 'node_modules', 'lighthouse', 'package.json')) ||
    !fs.existsSync(path.join(__dirname, 'node_modules', 'axe-core', 'axe.min.js'))) {
  console.error('Lighthouse and axe-core are not installed: run npm ci --prefix tests/web/audit');
  process.exit(process.env.CI === 'true' ? 1 : 77);
}

// The least score of each category, at each preset.
const kLeast = {'performance': 98, 'accessibility': 100, 'best-practices': 100, 'seo': 100};
// Audits whose result is the server's, not the site's: a static file server of a test that
// neither compresses nor names a cache lifetime. Reported, never counted.
const kServerAudits = {
  'uses-text-compression': 'the server compresses, or not',
  'uses-long-cache-ttl': 'the server sets the cache lifetime',
};
const kPatienceMs = 30000;
// Lighthouse's runs of each preset.
const kRuns = 3;
// The console's parts the states need: the console's screen (its output and the line being
// edited), the field that takes its keys, the choice of program.
const kConsole = '#screen';
const kKeys = '#keys';
const kChoice = '#program';

// ---- Lighthouse ------------------------------------------------------------------------------

// Lighthouse's runs of one preset, each on a fresh tab of the browser of `debuggingPort`; the
// performance score varies from run to run with the machine's load, so a preset is judged by its
// median run (as Lighthouse's authors advise). Returns the median run's scores and failing
// audits, as lines, and whether the preset passes.
async function lighthousePreset(preset, url, debuggingPort) {
  const {default: lighthouse} = await import('lighthouse');
  const config = preset === 'desktop' ?
      (await import('lighthouse/core/config/desktop-config.js')).default : undefined;
  const runs = [];
  for (let i = 0; i < kRuns; ++i) {
    const {lhr} = await lighthouse(url, {port: debuggingPort, logLevel: 'error', output: 'json'},
                                   config);
    if (lhr.runtimeError) {
      return {lines: [`${preset}: Lighthouse failed: ${lhr.runtimeError.code} ` +
                      lhr.runtimeError.message], pass: false};
    }
    runs.push(lhr);
  }
  const performance = (lhr) => lhr.categories.performance.score;
  const allRuns = runs.map((lhr) => Math.round(performance(lhr) * 100)).join(', ');
  const lhr = runs.sort((a, b) => performance(a) - performance(b))[Math.floor(kRuns / 2)];
  const lines = [];
  let pass = true;
  const weighted = new Map();  // audit -> the categories it counts in
  for (const [id, category] of Object.entries(lhr.categories)) {
    const score = Math.round(category.score * 100);
    const least = kLeast[id];
    const ok = least === undefined || score >= least;
    if (!ok) pass = false;
    lines.push(`${preset}: ${category.title} ${score}` + (ok ? '' : ` (below ${least})`) +
               (id === 'performance' ? ` (the median of ${allRuns})` : ''));
    for (const ref of category.auditRefs) {
      if (ref.weight > 0) weighted.set(ref.id, [...(weighted.get(ref.id) || []), id]);
    }
  }
  for (const audit of Object.values(lhr.audits)) {
    const scored = ['binary', 'numeric', 'metricSavings'].includes(audit.scoreDisplayMode);
    if (!scored || audit.score === null || audit.score >= 1) continue;
    const detail = [audit.displayValue, ...itemsOf(audit)].filter(Boolean).join('; ');
    const why = kServerAudits[audit.id];
    const counts = weighted.has(audit.id) ? weighted.get(audit.id).join(', ') : 'no score';
    lines.push(`${preset}:   ${why ? 'excepted' : 'failing'} [${counts}]: ${audit.id} ` +
               `(${audit.title})` + (detail ? ': ' + detail : '') + (why ? ` [${why}]` : ''));
  }
  return {lines, pass};
}

// What an audit names: its items' addresses, selectors or texts, the first few.
function itemsOf(audit) {
  const items = (audit.details && audit.details.items) || [];
  return items.slice(0, 5).map((item) => {
    const node = item.node || {};
    return item.url || node.selector || node.snippet || item.reason || item.description ||
        item.source && item.source.url || JSON.stringify(item).slice(0, 160);
  });
}

// The port of the browser's DevTools server, which it writes into its profile on start.
async function debuggingPortOf(profile) {
  const file = path.join(profile, 'DevToolsActivePort');
  const start = Date.now();
  while (Date.now() - start < kPatienceMs) {
    if (fs.existsSync(file)) {
      const port = Number(fs.readFileSync(file, 'utf8').split('\n')[0]);
      if (port > 0) return port;
    }
    await sleep(50);
  }
  throw new Error('the browser wrote no DevToolsActivePort');
}

// ---- axe-core -------------------------------------------------------------------------------

// The last line of the report on a number typed as 1,5, from its one definition.
const kReportMessage = cases.load(path.join(__dirname, '..', '..', 'e2e', 'report.cases'))
                           .defined.invalid_input_report.split('\r\n').filter((line) => line)
                           .pop();

// The page's states and what each waits for; each one goes on from the state before it.
const kStates = [
  {name: 'start', waitFor: (text) => /x=\s*$/.test(text)},
  {name: 'while editing a line', keys: ['1', ',', '5', 'Home', 'ArrowRight'],
   waitFor: (text) => /x= 1,5\s*$/.test(text)},
  {name: 'after an error report', keys: ['End', 'Enter'],
   waitFor: (text) => text.includes(kReportMessage)},
  {name: 'costab\'s full table', choose: 'costab',
   waitFor: (text) => text.split('cos(x)=').length > 42},
  {name: 'in forced colours (high contrast), overtype', forcedColors: true, keys: ['Insert'],
   waitFor: (text) => /x=\s*$/.test(text)},
  {name: 'a phone (375 x 667, a touch screen: the row of the keys a phone lacks)', phone: true,
   waitFor: (text) => /x=\s*$/.test(text)},
  {name: 'offline, reloaded from the service worker', offline: true,
   waitFor: (text) => /x=\s*$/.test(text)},
];

// The key events of one key: a character, or a key by its name.
function keyEvent(name) {
  const named = {
    Enter: {code: 'Enter', windowsVirtualKeyCode: 13, text: '\r'},
    Home: {code: 'Home', windowsVirtualKeyCode: 36},
    End: {code: 'End', windowsVirtualKeyCode: 35},
    ArrowRight: {code: 'ArrowRight', windowsVirtualKeyCode: 39},
    Insert: {code: 'Insert', windowsVirtualKeyCode: 45},
  }[name];
  if (named) return {key: name, ...named};
  const code = /\d/.test(name) ? 'Digit' + name : {',': 'Comma'}[name];
  return {key: name, code, text: name, unmodifiedText: name,
          windowsVirtualKeyCode: name === ',' ? 188 : name.charCodeAt(0)};
}

// axe's violations on the page as it is now, as lines.
async function axeViolations(page, where) {
  const results = await page.evaluate(`axe.run(document, {resultTypes: ['violations']})
      .then((r) => r.violations.map((v) => ({id: v.id, impact: v.impact, help: v.help,
                                             nodes: v.nodes.map((n) => n.target.join(' '))})))`);
  return results.map((v) => `axe, ${where}: ${v.impact} ${v.id} (${v.help}): ` +
                            v.nodes.join(', '));
}

// The refusals of the page's security policy since it loaded (or since they were last taken),
// recorded by a script that runs before the page's own.
const kRecordViolations = `window.__policyViolations = [];
  document.addEventListener('securitypolicyviolation', (e) => window.__policyViolations.push(
      e.violatedDirective + ' refused ' + (e.blockedURI || 'inline').slice(0, 80)));`;

// axe and the other checks in each state of the page, then on each manual page: what they
// found, as lines.
async function statesAudit(page) {
  const lines = [];
  const axeSource = fs.readFileSync(path.join(__dirname, 'node_modules', 'axe-core', 'axe.min.js'),
                                    'utf8');
  // The console's text, its cursor aside.
  const consoleText = () => page.evaluate(
      `(document.querySelector('${kConsole}') || document.body).innerText.replace(/\u2588/g, '')`);
  const awaitText = async (what, predicate) => {
    const start = Date.now();
    let text = '';
    while (Date.now() - start < kPatienceMs) {
      text = await consoleText();
      if (predicate(text)) return;
      await sleep(25);
    }
    throw new Error(`waited in vain for ${what}; the console shows:\n${text}`);
  };
  const load = async (name) => {
    await page.navigate(name);
    await page.evaluate(axeSource);
  };
  const servedBefore = page.served.length;
  await page.send('Page.addScriptToEvaluateOnNewDocument', {source: kRecordViolations});
  await load('');
  for (const state of kStates) {
    if (state.forcedColors) {
      await page.send('Emulation.setEmulatedMedia',
                      {features: [{name: 'forced-colors', value: 'active'}]});
      await load('');
    }
    if (state.phone) {
      await page.send('Emulation.setEmulatedMedia', {features: []});
      await page.send('Emulation.setDeviceMetricsOverride',
                      {width: 375, height: 667, deviceScaleFactor: 2, mobile: true});
      await page.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
      await load('');
      const row = await page.evaluate("document.getElementById('phone-keys')?.offsetHeight > 0");
      if (!row) lines.push(`${state.name}: the row of the keys a phone lacks is not shown`);
    }
    if (state.offline) {
      await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
      await page.send('Network.enable');
      await page.send('Network.emulateNetworkConditions',
                      {offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      await load('');
    }
    if (state.choose) {
      await page.evaluate(`(() => { const choice = document.querySelector('${kChoice}');
          choice.value = '${state.choose}';
          choice.dispatchEvent(new Event('change', {bubbles: true})); })()`);
    }
    if (state.keys) {
      await page.evaluate(`document.querySelector('${kKeys}')?.focus()`);
      for (const name of state.keys) await page.key(keyEvent(name));
    }
    await awaitText(state.name, state.waitFor);
    lines.push(...await axeViolations(page, state.name));
    const refused = await page.evaluate('window.__policyViolations.splice(0)');
    for (const what of refused) lines.push(`content security policy, ${state.name}: ${what}`);
  }
  await page.send('Network.emulateNetworkConditions',
                  {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
  // The manual pages, on the narrowest phone: nothing wider than the screen, and the way back.
  await page.send('Emulation.setDeviceMetricsOverride',
                  {width: 320, height: 568, deviceScaleFactor: 2, mobile: true});
  for (const name of fs.readdirSync(siteDir).filter((file) => file.endsWith('.html'))) {
    if (name === 'index.html') continue;
    await load(name);
    lines.push(...await axeViolations(page, name + ' on a phone'));
    const width = await page.evaluate('document.documentElement.scrollWidth');
    if (width > 320) lines.push(`${name} on a phone: ${width} px wide on a screen of 320`);
    if (!await page.evaluate(`!!document.querySelector('a[href="index.html"]')`)) {
      lines.push(`${name}: no link back to the page`);
    }
  }
  // Every file that the pages asked for, the site has (a favicon, for one). Lighthouse's own
  // requests (robots.txt) came before.
  const lacking = page.served.slice(servedBefore)
                      .filter((name) => !fs.existsSync(path.join(siteDir, name)));
  if (lacking.length > 0) {
    lines.push(`asked for, not on the site: ${[...new Set(lacking)].join(' ')}`);
  }
  return lines;
}

// ---- The run --------------------------------------------------------------------------------

async function main() {
  const started = Date.now();
  const page = await open(siteDir, chromium, {args: ['--remote-debugging-port=0'], cached: true,
                                               worker: true});
  let pass = true;
  const timer = setTimeout(() => {
    console.error('the audit did not finish in time\n' + page.errors());
    page.close().then(() => process.exit(1));
  }, 12 * kPatienceMs);
  try {
    const port = await debuggingPortOf(page.profile);
    const version = (name) =>
      require(path.join(__dirname, 'node_modules', name, 'package.json')).version;
    const {product} = await page.send('Browser.getVersion');
    console.log(`Lighthouse ${version('lighthouse')}, axe-core ${version('axe-core')}, ` +
                `${product}, Node ${process.version}`);
    for (const preset of ['mobile', 'desktop']) {
      const result = await lighthousePreset(preset, page.origin + '/', port);
      console.log(result.lines.join('\n'));
      if (!result.pass) pass = false;
    }
    console.log(`(${Object.keys(kServerAudits).join(', ')}: excepted, they depend on the server)`);
    const violations = await statesAudit(page);
    console.log(violations.length === 0 ?
        `axe-core: no violation in ${kStates.map((s) => s.name).join(', ')}, nor in the manual ` +
        'pages; no refusal of the security policy' :
        violations.join('\n'));
    if (violations.length > 0) pass = false;
  } catch (error) {
    console.error(String(error.stack || error));
    pass = false;
  } finally {
    clearTimeout(timer);
    await page.close();
  }
  const seconds = Math.round((Date.now() - started) / 1000);
  console.log(`the audit ${pass ? 'passed' : 'FAILED'} in ${seconds} s`);
  process.exit(pass ? 0 : 1);
}

main();
