// The web page's times in headless Chromium, run by hand (docs/performance.md):
//
//   node bench/web_page_timing.js build/web/site /usr/bin/chromium [RUNS]
//
// Each run opens the page in a fresh browser and measures, on the page's own clock, the time from
// the start of the navigation to pwcalc's first wait for input (the prompt x= is then on the
// screen), and the time from the keydown of Enter after a typed 1 to the moment the console shows
// y=. Prints every run and the medians.
'use strict';

const path = require('path');
const {open} = require(path.join(__dirname, '..', 'tests', 'web', 'chromium.js'));

const [siteDir, chromium, runsText] = process.argv.slice(2);
const runs = Number(runsText || 7);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

async function once() {
  const page = await open(siteDir, chromium);
  try {
    await page.navigate();
    const prompt = await page.evaluate(`new Promise((resolve) => {
      const look = () => {
        const marks = performance.getEntriesByName('waits-for-input');
        if (marks.length > 0) resolve(marks[0].startTime); else setTimeout(look, 5);
      };
      look();
    })`);
    // Enter's keydown and the first y= on the page's clock.
    const answered = page.evaluate(`new Promise((resolve) => {
      let pressed = 0;
      document.getElementById('keys').addEventListener('keydown', (event) => {
        if (event.key === 'Enter') pressed = performance.now();
      }, {capture: true});
      const screen = document.getElementById('screen');
      new MutationObserver((changes, observer) => {
        if (pressed > 0 && screen.textContent.includes('y=6.7778')) {
          observer.disconnect();
          resolve(performance.now() - pressed);
        }
      }).observe(screen, {subtree: true, characterData: true, childList: true});
    })`);
    await page.key({key: '1', code: 'Digit1', text: '1', windowsVirtualKeyCode: 49});
    await page.key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
    return {prompt, answer: await answered};
  } finally {
    await page.close();
  }
}

async function main() {
  const results = [];
  for (let i = 0; i < runs; ++i) {
    // A run that does not finish in a minute is reported, not waited for.
    let timer;
    const result = await Promise.race([once(), new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error('run ' + (i + 1) + ' did not finish')), 60000);
    })]);
    clearTimeout(timer);
    results.push(result);
    console.log(`run ${i + 1}: prompt after ${result.prompt.toFixed(1)} ms, ` +
                `y= after ${result.answer.toFixed(1)} ms`);
  }
  console.log(`median of ${runs}: prompt ${median(results.map((r) => r.prompt)).toFixed(1)} ms, ` +
              `y= ${median(results.map((r) => r.answer)).toFixed(1)} ms`);
}

main().catch((error) => {
  console.error(String(error));
  process.exit(1);
});
