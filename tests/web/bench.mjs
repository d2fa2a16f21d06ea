// Figures of the web page (docs/performance.md): time from loading the page to ready, from
// choosing a font to its first screen, from a key press to its effect on the canvas, and
// the size of what the page downloads. Runs: make web && cd tests/web && node bench.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import {chooseFont, copyFont, openPage, settled, tempDir, webDir} from './harness.mjs';

const RUNS = Number(process.env.RUNS || 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const cleanups = [];
const t = {after: (f) => cleanups.push(f)};

const ready = [];
const opened = [];
const firstKeys = [];
const keys = [];
const dir = tempDir();
const font = copyFont('ILGZ24XB.FNT', dir);
for (let run = 0; run < RUNS; ++run) {
  const {page} = await openPage(t, {clock: true});
  ready.push(await page.evaluate(() => window.kdjPage.readyAt));
  await page.evaluate(() => {
    // When each key press reached the canvas.
    window.benchKeys = [];
    const keys = document.getElementById('keys');
    const draw = Module.page.draw;
    let pressed = null;
    keys.addEventListener('keydown', () => { pressed = performance.now(); }, true);
    Module.page.draw = (...args) => {
      draw(...args);
      if (pressed !== null) window.benchKeys.push(performance.now() - pressed);
      pressed = null;
    };
    window.benchStart = performance.now();
  });
  const start = await page.evaluate(() => performance.now());
  await chooseFont(page, font);
  opened.push(await page.evaluate((s) => performance.now() - s, start));
  for (let k = 0; k < 20; ++k) {
    await page.keyboard.press(k % 2 ? 'ArrowLeft' : 'ArrowRight');
    await settled(page);
  }
  const times = await page.evaluate(() => window.benchKeys);
  firstKeys.push(times[0]);
  keys.push(...times.slice(1));
  for (const f of cleanups.splice(0)) await f();
}
fs.rmSync(dir, {recursive: true, force: true});

const size = (name) => {
  const bytes = fs.readFileSync(path.join(webDir, name));
  return {raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
};
const files = ['kdj.wasm', 'kdj.js', 'page.js', 'index.html', 'fonts/S0816.FNT',
  'fonts/D1616.FNT', 'fonts/D2424.FNT'];
console.log(`runs: ${RUNS}`);
const sorted = [...keys].sort((a, b) => a - b);
console.log(`first key press to canvas: median ${median(firstKeys).toFixed(1)} ms, worst ${Math.max(...firstKeys).toFixed(1)} ms`);
console.log(`later keys: 95th percentile ${sorted[Math.floor(sorted.length * 0.95)].toFixed(1)} ms; slowest: ${sorted.slice(-5).map((x) => x.toFixed(1)).join(', ')}`);
console.log(`load to ready: median ${median(ready).toFixed(0)} ms, worst ${Math.max(...ready).toFixed(0)} ms`);
console.log(`choose ILGZ24XB.FNT to its table: median ${median(opened).toFixed(0)} ms`);
console.log(`later key press to canvas: median ${median(keys).toFixed(1)} ms, worst ${Math.max(...keys).toFixed(1)} ms (${keys.length} keys)`);
for (const f of files) {
  const s = size(f);
  console.log(`${f}: ${s.raw} bytes, ${s.gzip} gzipped`);
}
