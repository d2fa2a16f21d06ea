// Figures of the web page (docs/performance.md): time from loading the page to ready, on the
// loopback and on a throttled link (9 Mbit/s, 40 ms round trips, the browser's own network
// emulation); from choosing a font to its first screen; from a key press to its effect on the
// canvas; the processor time an idle page takes in each screen, and its ratio to a blank page
// blinking one cell at the same rate; the size of what the page downloads; and Lighthouse's
// scores of make serve-web's page (its default, mobile preset). Runs: make web && cd tests/web
// && node bench.mjs
import fs from 'node:fs';
import path from 'node:path';

import {chooseFont, copyFont, openPage, press, serveWeb, settled, tempDir, webDir} from './harness.mjs';

const RUNS = Number(process.env.RUNS || 10);
const IDLE_SECONDS = Number(process.env.IDLE_SECONDS || 10);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const cleanups = [];
const t = {after: (f) => cleanups.push(f)};
const done = async () => {
  for (const f of cleanups.splice(0)) await f();
};

const throttled = async (page) => {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 40, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8,
  });
};

const ready = [];
const slowReady = [];
const opened = [];
const firstKeys = [];
const keys = [];
const dir = tempDir();
const font = copyFont('ILGZ24XB.FNT', dir);
for (let run = 0; run < RUNS; ++run) {
  const slow = await openPage(t, {clock: true, before: throttled});
  slowReady.push(await slow.page.evaluate(() => window.kdjPage.readyAt));
  await done();
  const {page} = await openPage(t, {clock: true});
  ready.push(await page.evaluate(() => window.kdjPage.readyAt));
  await page.evaluate(() => {
    // When each key press came.
    window.benchPressed = null;
    document.getElementById('keys').addEventListener('keydown', () => {
      window.benchPressed = performance.now();
    }, true);
  });
  const start = await page.evaluate(() => performance.now());
  await chooseFont(page, font);
  opened.push(await page.evaluate((s) => performance.now() - s, start));
  for (let k = 0; k < 20; ++k) {
    const draws = await page.evaluate(() => window.kdjPage.draws());
    await page.keyboard.press(k % 2 ? 'ArrowLeft' : 'ArrowRight');
    await settled(page);
    // From the key's event to the end of the draw it caused.
    const took = await page.evaluate((d) => (window.kdjPage.draws() > d ?
      window.kdjPage.drawnAt() - window.benchPressed : null), draws);
    if (took !== null) (k ? keys : firstKeys).push(took);
  }
  await done();
}

// The processor time of the browser's processes (all of them: page, compositor, audio) while
// the page waits, as a share of one core.
function cpuSeconds(rootPid) {
  const ticks = Number(process.env.CLK_TCK || 100);
  const parent = new Map();
  const times = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(pid), Number(fields[1]));
      times.set(Number(pid), (Number(fields[11]) + Number(fields[12])) / ticks);
    } catch (e) {
      // Gone meanwhile.
    }
  }
  let total = 0;
  for (const [pid, time] of times) {
    for (let p = pid; p; p = parent.get(p)) {
      if (p === rootPid) {
        total += time;
        break;
      }
    }
  }
  return total;
}

async function idleShare(browser, page) {
  if (await page.evaluate(() => !!window.kdjPage)) await settled(page);
  // Past the work that follows a change of screen: the wasm's code cached 2 s after its first
  // use, and the page's new font drawn.
  await new Promise((r) => setTimeout(r, 3000));
  const pid = browser.process().pid;
  const before = cpuSeconds(pid);
  const drawCount = () => page.evaluate(() => (window.kdjPage ? window.kdjPage.draws() : 0));
  const draws = await drawCount();
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  const share = (cpuSeconds(pid) - before) / IDLE_SECONDS;
  const drawn = (await drawCount()) - draws;
  return {share, draws: drawn / IDLE_SECONDS};
}

const idle = {};
{
  const {browser, page, cdp} = await openPage(t, {clock: true});
  idle['the page, no font opened'] = await idleShare(browser, page);
  await chooseFont(page, copyFont('shnmk16.fnt', dir, 'SHNMK16.FNT'));
  idle['the character table'] = await idleShare(browser, page);
  await press(page, 'Enter');
  idle['the dot editor'] = await idleShare(browser, page);
  await press(page, 'Escape', 'q');
  await press(page, 'F3');
  await cdp.send('Input.insertText', {text: '①'});
  idle['the jump field holding ①'] = await idleShare(browser, page);
  await press(page, 'Escape', 'Escape', 'y');
  await page.waitForSelector('#ended:not([hidden])');
  idle['after the program ended'] = await idleShare(browser, page);
  await done();
}
// The floor: a blank page whose only work is one 8 x 16 cell of a canvas blinking at the
// table's cursor rate (bit 3 of the 18.2 Hz tick count), drawn as the page draws.
const BLANK = `<!doctype html><canvas id="c" width="640" height="400" style="width:1280px;height:800px;
  image-rendering:pixelated"></canvas><script>
  const ctx = document.getElementById('c').transferControlToOffscreen().getContext('2d');
  const cell = ctx.createImageData(8, 16);
  let lit = false;
  const blink = () => {
    lit = !lit;
    for (let i = 0; i < cell.data.length; i += 4) cell.data.fill(lit ? 0xe8 : 0x10, i, i + 3), cell.data[i + 3] = 255;
    ctx.putImageData(cell, 80, 64);
    setTimeout(blink, 8 * 65536 / 1193182 * 1000);
  };
  blink();
</script>`;
{
  const {browser, page} = await openPage(t, {clock: true, ready: false, url: 'about:blank'});
  await page.setContent(BLANK);
  idle['a blank page blinking one cell'] = await idleShare(browser, page);
  await done();
}
// Lighthouse (tests/web's package-lock.json pins it) on make serve-web's server, in the
// browser the tests use.
const lighthouse = {};
{
  const url = await serveWeb(t);
  const {browser} = await openPage(t, {ready: false, url: 'about:blank'});
  const port = Number(new URL(browser.wsEndpoint()).port);
  const run = (await import('lighthouse')).default;
  const {lhr} = await run(url, {port, logLevel: 'error', output: 'json'});
  for (const [id, c] of Object.entries(lhr.categories)) lighthouse[c.title] = Math.round(c.score * 100);
  for (const id of ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
    'cumulative-layout-shift', 'speed-index']) lighthouse[lhr.audits[id].title] = lhr.audits[id].displayValue;
  lighthouse.version = lhr.lighthouseVersion;
  await done();
}
fs.rmSync(dir, {recursive: true, force: true});

const size = (name) => {
  const file = path.join(webDir, name);
  return {raw: fs.statSync(file).size, gzip: fs.statSync(`${file}.gz`).size, br: fs.statSync(`${file}.br`).size};
};
const files = ['kdj.wasm', 'kdj.js', 'main.js', 'hooks.js', 'results.js', 'program.js', 'screen.js', 'input.js', 'files.js',
  'store.js', 'tabs.js', 'fonts.js', 'sound.js', 'tools.js', 'png.js', 'messages.js', 'help.js', 'ui.js', 'index.html',
  'style.css', 'fonts/fonts.json', 'help.html', 'kdj-tools.js', 'kdj-tools.wasm', 'fonts/S0816.FNT', 'fonts/L0816.FNT',
  'fonts/D1616.FNT', 'fonts/D1212.FNT', 'fonts/D1414.FNT', 'fonts/D2424.FNT'];
console.log(`runs: ${RUNS}`);
console.log(`load to ready, loopback: median ${median(ready).toFixed(0)} ms, worst ${Math.max(...ready).toFixed(0)} ms`);
console.log(`load to ready, 9 Mbit/s and 40 ms: median ${median(slowReady).toFixed(0)} ms, worst ${Math.max(...slowReady).toFixed(0)} ms`);
console.log(`choose ILGZ24XB.FNT to its table: median ${median(opened).toFixed(0)} ms`);
console.log(`first key press to canvas: median ${median(firstKeys).toFixed(1)} ms, worst ${Math.max(...firstKeys).toFixed(1)} ms`);
const sorted = [...keys].sort((a, b) => a - b);
console.log(`later key press to canvas: median ${median(keys).toFixed(1)} ms, 95th percentile ${sorted[Math.floor(sorted.length * 0.95)].toFixed(1)} ms, worst ${Math.max(...keys).toFixed(1)} ms (${keys.length} keys)`);
for (const [screen, {share, draws}] of Object.entries(idle))
  console.log(`idle in ${screen}: ${(share * 100).toFixed(2)}% of a core, ${draws.toFixed(1)} canvas draws a second`);
const floor = idle['a blank page blinking one cell'].share;
for (const screen of ['the character table', 'the dot editor'])
  console.log(`idle ratio, ${screen} to the blank page: ${(idle[screen].share / floor).toFixed(2)}`);
for (const f of files) {
  const s = size(f);
  console.log(`${f}: ${s.raw} bytes, ${s.gzip} gzipped, ${s.br} in Brotli`);
}
console.log(`Lighthouse ${lighthouse.version}, mobile preset, make serve-web: ${Object.entries(lighthouse)
  .filter(([k]) => k !== 'version').map(([k, v]) => `${k} ${v}`).join(', ')}`);
