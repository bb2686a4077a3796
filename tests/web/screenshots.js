// The page's screenshots in docs/screenshots, from a real run in headless Chromium, run by hand
// after a build of the web preset:
//
//   node tests/web/screenshots.js build/web/site /usr/bin/chromium docs/screenshots
//
// At each size the page is opened afresh, 1 and Enter typed to pwcalc, and the window taken as
// it then shows: a laptop (1280x800), a 1280x720 laptop at 125 % zoom (1024x576 CSS pixels at
// 1.25 device pixels each), a phone (375x667, a touch screen: the row of the keys a phone lacks
// under the console), the laptop in forced colours (high contrast, the cursor in overtype), and
// the laptop with a line of 80 characters typed after the end of a run.
'use strict';

const fs = require('fs');
const path = require('path');

const {open, sleep} = require('./chromium.js');

const kScreens = [
  {name: 'laptop-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, mobile: false},
  {name: 'zoomed-1024x576', width: 1024, height: 576, deviceScaleFactor: 1.25, mobile: false},
  {name: 'phone-375x667', width: 375, height: 667, deviceScaleFactor: 1, mobile: true},
  {name: 'forced-colors-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, mobile: false,
   forcedColors: true},
  {name: 'typed-80-1280x800', width: 1280, height: 800, deviceScaleFactor: 1, mobile: false,
   typed: '1234567890'.repeat(8)},
];

async function main() {
  const [siteDir, chromium, outDir] = process.argv.slice(2);
  if (!siteDir || !chromium || !outDir) {
    console.error('usage: node screenshots.js SITE-DIR CHROMIUM OUT-DIR');
    process.exit(2);
  }
  const page = await open(siteDir, chromium);
  try {
    // The cursor shown steadily, not caught in its blink.
    await page.send('Emulation.setEmulatedMedia',
                    {features: [{name: 'prefers-reduced-motion', value: 'reduce'}]});
    for (const {name, forcedColors, typed, ...screen} of kScreens) {
      await page.send('Emulation.setDeviceMetricsOverride', screen);
      await page.send('Emulation.setTouchEmulationEnabled', {enabled: screen.mobile});
      await page.send('Emulation.setEmulatedMedia', {features: [
        {name: 'prefers-reduced-motion', value: 'reduce'},
        {name: 'forced-colors', value: forcedColors ? 'active' : 'none'}]});
      await page.navigate();
      const shows = (text) => page.evaluate(
          `document.getElementById('screen').textContent.endsWith(${JSON.stringify(text)})`);
      while (!(await shows('x= '))) await sleep(20);
      await page.key({key: '1', code: 'Digit1', text: '1', windowsVirtualKeyCode: 49});
      await page.key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
      while (!(await shows('y=6.7778\n'))) await sleep(20);
      if (forcedColors) {
        await page.key({key: 'Insert', code: 'Insert', windowsVirtualKeyCode: 45});
      }
      if (typed) {
        await page.key({key: 'Enter', code: 'Enter', text: '\r', windowsVirtualKeyCode: 13});
        while (!(await shows('run it again]\n'))) await sleep(20);
        await page.send('Input.insertText', {text: typed});
      }
      await sleep(200);
      const {data} = await page.send('Page.captureScreenshot', {format: 'png'});
      const file = path.join(outDir, name + '.png');
      fs.writeFileSync(file, Buffer.from(data, 'base64'));
      console.log(file + ': ' + fs.statSync(file).size + ' bytes');
    }
  } finally {
    await page.close();
  }
}

main().catch((error) => {
  console.error(String(error.stack || error));
  process.exit(1);
});
