// The web page's memory over many runs of pwcalc in one page, in headless Chromium, run by hand
// (docs/performance.md):
//
//   node bench/web_page_memory.js build/web/site /usr/bin/chromium [RUNS]
//
// Runs pwcalc RUNS times (default 1,000) in one page as a user does, by key events: `1` and Enter
// at its prompt, Enter when it waits at the end, and Enter again to start the next run.
// After the first ten runs and after all of them, with the garbage collected, it prints the
// JavaScript heap (Performance.getMetrics, performance.memory, Runtime.getHeapUsage with the
// array buffers' backing stores), the page's nodes, listeners and marks, the WebAssembly memory
// of the
// last run (kept alive to be measured) and how many runs' WebAssembly memories are still alive
// (the last one's among them), and the growth between the two; then the same once more with the
// scrollback (and the screen reader's log) emptied, which the page keeps by design up to its cap
// of 200,000 characters, so that what is left is what the runs left beside it.
'use strict';

const path = require('path');
const {open, sleep} = require(path.join(__dirname, '..', 'tests', 'web', 'chromium.js'));

const [siteDir, chromium, runsText] = process.argv.slice(2);
if (!siteDir || !chromium) {
  console.error('usage: node bench/web_page_memory.js SITE-DIR CHROMIUM [RUNS]');
  process.exit(2);
}
const kRuns = Number(runsText || 1000);
const kFirst = 10;

// Before the page's scripts: every WebAssembly instance's memory kept by a weak reference, so
// that the page can say how many runs' memories are still alive, and the last one's size.
const kWatchMemories = `(() => {
  let instances = 0, alive = 0, aliveBytes = 0;
  let last = null;  // the last run's memory, kept to tell its size
  const gone = new FinalizationRegistry((bytes) => {
    alive -= 1;
    aliveBytes -= bytes;
  });
  const watch = (result) => {
    const instance = result instanceof WebAssembly.Instance ? result : result.instance;
    for (const value of Object.values(instance.exports)) {
      if (!(value instanceof WebAssembly.Memory)) continue;
      // Its size as the run left it, counted when the memory is collected.
      if (last !== null) {
        gone.register(last, last.buffer.byteLength);
        aliveBytes += last.buffer.byteLength;
      }
      instances += 1;
      alive += 1;
      last = value;
    }
    return result;
  };
  for (const name of ['instantiate', 'instantiateStreaming']) {
    const original = WebAssembly[name];
    WebAssembly[name] = (...args) => original.apply(WebAssembly, args).then(watch);
  }
  window.__memories = () => {
    const lastBytes = last === null ? 0 : last.buffer.byteLength;
    return {instances, alive, lastBytes, aliveBytes: aliveBytes + lastBytes};
  };
})();`;

async function main() {
  const page = await open(siteDir, chromium, {args: ['--enable-precise-memory-info']});
  const timer = setTimeout(() => {
    console.error('the runs did not finish in time\n' + page.errors());
    page.close().then(() => process.exit(1));
  }, 30 * 60 * 1000);
  try {
    const {send, evaluate} = page;
    await send('Page.addScriptToEvaluateOnNewDocument', {source: kWatchMemories});
    await send('Performance.enable');
    await page.navigate();
    // Runs up to the `total`-th, each as a user types it: `1` and Enter once the program waits
    // for x, then Enter once it waits for the last Enter.
    const awaitOutput = async (what, suffix, instances) => {
      const ok = await evaluate(`new Promise((resolve) => {
        const output = document.getElementById('output');
        const start = performance.now();
        const look = () => {
          if (window.__memories().instances >= ${instances} &&
              output.lastChild?.textContent.endsWith(${JSON.stringify(suffix)})) {
            resolve(true);
          } else if (performance.now() - start > 30000) {
            resolve(false);
          } else {
            setTimeout(look, 1);
          }
        };
        look();
      })`);
      if (!ok) throw new Error('waited in vain for ' + what);
    };
    const enter = () => page.key({key: 'Enter', code: 'Enter', text: '\r',
                                  windowsVirtualKeyCode: 13});
    let runs = 0;
    const runUpTo = async (total) => {
      for (; runs < total; ++runs) {
        // After the first, each run starts for a line typed after the end of the last.
        if (runs > 0) await enter();
        await awaitOutput('the prompt of run ' + (runs + 1), 'x= ', runs + 1);
        await page.key({key: '1', code: 'Digit1', text: '1', unmodifiedText: '1',
                        windowsVirtualKeyCode: 49});
        await enter();
        await awaitOutput('the answer of run ' + (runs + 1), 'y=6.7778\n', runs + 1);
        await enter();
        await awaitOutput('the end of run ' + (runs + 1), 'run it again]\n', runs + 1);
      }
    };
    const measure = async () => {
      for (let i = 0; i < 3; ++i) await send('HeapProfiler.collectGarbage');
      await sleep(200);
      await send('HeapProfiler.collectGarbage');
      const {metrics} = await send('Performance.getMetrics');
      const metric = Object.fromEntries(metrics.map((m) => [m.name, m.value]));
      const usage = await send('Runtime.getHeapUsage');
      const memory = await evaluate('({used: performance.memory.usedJSHeapSize, ' +
                                    'total: performance.memory.totalJSHeapSize})');
      const scrollback = await evaluate("document.getElementById('output').textContent.length");
      const marks = await evaluate("performance.getEntriesByType('mark').length");
      const inDocument = await evaluate(`(() => {
        const walker = document.createTreeWalker(document, NodeFilter.SHOW_ALL);
        let count = 1;
        while (walker.nextNode()) ++count;
        return count;
      })()`);
      return {heapUsed: metric.JSHeapUsedSize, heapTotal: metric.JSHeapTotalSize,
              memoryUsed: memory.used, backing: usage.backingStorageSize ?? null,
              marks, nodes: metric.Nodes, inDocument, listeners: metric.JSEventListeners,
              scrollback,
              wasm: await evaluate('window.__memories()')};
    };
    // The first run is the one the page starts itself.
    await runUpTo(kFirst);
    const first = await measure();
    await runUpTo(kRuns);
    const last = await measure();
    // The scrollback (and the log of lines for a screen reader) emptied, which the page keeps by
    // design up to its cap: what remains is what the runs left beside it.
    await evaluate(`for (const id of ['output', 'log']) {
      document.getElementById(id).replaceChildren();
    }`);
    const bare = await measure();
    const {product} = await send('Browser.getVersion');
    console.log(`${product}, Node ${process.version}; ${kRuns} runs of pwcalc in one page`);
    const row = (name, a, b, c) => {
      const growth = (to) => (a ? ((to - a) / a * 100).toFixed(1) + ' %' : '').padStart(9);
      console.log(`${name.padEnd(46)} ${String(a).padStart(10)} ${String(b).padStart(10)} ` +
                  `${growth(b)} ${String(c).padStart(10)} ${growth(c)}`);
    };
    const rowOf = (name, of) => row(name, of(first), of(last), of(bare));
    console.log(`${''.padEnd(46)} ${('after ' + kFirst).padStart(10)} ` +
                `${('after ' + kRuns).padStart(10)} ${'growth'.padStart(9)} ` +
                `${'no scrollb.'.padStart(10)} ${'growth'.padStart(9)}`);
    rowOf('JS heap used (Performance.getMetrics), bytes', (m) => m.heapUsed);
    rowOf('JS heap total (Performance.getMetrics), bytes', (m) => m.heapTotal);
    rowOf('JS heap used (performance.memory), bytes', (m) => m.memoryUsed);
    if (first.backing !== null) {
      rowOf('array buffers\' backing stores, bytes', (m) => m.backing);
    }
    rowOf('WebAssembly memory of the last run, bytes', (m) => m.wasm.lastBytes);
    rowOf('runs whose WebAssembly memory is alive', (m) => m.wasm.alive);
    rowOf('their WebAssembly memory, bytes', (m) => m.wasm.aliveBytes);
    rowOf('DOM nodes (Performance.getMetrics)', (m) => m.nodes);
    rowOf('nodes in the document', (m) => m.inDocument);
    rowOf('the page\'s marks on its timeline', (m) => m.marks);
    rowOf('event listeners', (m) => m.listeners);
    rowOf('scrollback, characters', (m) => m.scrollback);
  } finally {
    clearTimeout(timer);
    await page.close();
  }
}

main().catch((error) => {
  console.error(String(error.stack || error));
  process.exit(1);
});
