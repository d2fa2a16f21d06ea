// The screen at its best size with the status line and the downloads in sight, the scale the user
// picks, and on a phone the whole width with crisp pixels and an on-screen key bar that
// drives the editor.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  copyFont, difference, openWithFont, press, readPbm, replay, screen, settled, tempDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';

const opened = (t, options) => openWithFont(t, FONT, NAME, options);

const shown = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return {scale: window.kdjPage.scale(), top: r.top, bottom: r.bottom, left: r.left,
    right: r.right, width: r.width, height: innerHeight, windowWidth: innerWidth};
});

// Every rectangle in the window, and the screen above the dock.
const inView = (page) => page.evaluate(() => {
  const box = (id) => {
    const e = document.querySelector(id);
    const r = e ? e.getBoundingClientRect() : {top: 0, bottom: 0, left: 0, right: 0};
    return {top: r.top, bottom: r.bottom, left: r.left, right: r.right};
  };
  const boxes = {screen: box('#screen'), status: box('#status'), download: box('#latest a.download'),
    dock: box('#dock')};
  if (getComputedStyle(document.getElementById('keybar')).display !== 'none') boxes.keys = box('#keybar');
  const out = Object.entries(boxes).filter(([, r]) => r.top < 0 || r.left < 0 ||
    r.bottom > innerHeight + 0.5 || r.right > innerWidth + 0.5).map(([n]) => n);
  const meet = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
  if (meet(boxes.screen, boxes.dock)) out.push('the screen under the dock');
  if (meet(boxes.screen, box('header'))) out.push('the screen under the controls');
  return out;
});

// Dot (1, 1) drawn and saved: the status line says so and the download is offered.
async function saveOne(page) {
  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  await page.keyboard.up('Shift');
  await settled(page);
  await press(page, 'Escape', 'c', 'y');
  await page.waitForSelector('#latest a.download');
}

// The largest screen of whole device pixels a dot, at least a CSS pixel each, that the window
// holds with the status line in sight. At ratio 1 a 2x screen is 800 pixels high, more than the
// inside of a browser's window on a 1280 x 800, 1366 x 768 or 1440 x 900 display (713, 681 and
// 789 pixels): 1x there, wherever the controls stand. At ratio 2, 1280 x 713 holds 3 device
// pixels a dot (1.5x, 600 high). A window whose height alone keeps 2x from it under the dock
// puts the controls beside the screen.
const windows = [
  {what: 'a 1280 x 800 window', width: 1280, height: 800, scale: 1},
  {what: 'a 1440 x 900 window', width: 1440, height: 900, scale: 2},
  {what: 'a 1366 x 768 window', width: 1366, height: 768, scale: 1},
  {what: 'the inside of a browser on a 1280 x 800 display', width: 1280, height: 713, scale: 1},
  {what: 'the inside of a browser on a 1366 x 768 display', width: 1366, height: 681, scale: 1},
  {what: 'the inside of a browser on a 1440 x 900 display', width: 1440, height: 789, scale: 1},
  {what: 'the inside of a browser on a 1280 x 800 display at ratio 2', width: 1280, height: 713, ratio: 2, scale: 3},
  {what: 'a wide window 815 pixels high', width: 1700, height: 815, scale: 2, beside: true},
  {what: 'the window of a phone held sideways', width: 844, height: 390, ratio: 3, touch: true, mobile: true},
];
for (const w of windows) {
  test(`in ${w.what} the screen, the status line and the download stay in sight after a save`, async (t) => {
    const {page, errors} = await opened(t, {width: w.width, height: w.height, scale: w.ratio,
      touch: w.touch, mobile: w.mobile});
    if (w.scale) assert.equal((await shown(page)).scale, w.scale);
    assert.equal(await page.evaluate(() => document.body.classList.contains('beside')), !!w.beside,
      'the controls beside the screen');
    assert.deepEqual(await inView(page), [], 'opened');
    await saveOne(page);
    assert.deepEqual(await inView(page), [], 'saved');
    // Scrolled back to the top, the dock is still in sight, over the screen.
    await page.evaluate(() => window.scrollTo(0, 0));
    assert.deepEqual((await inView(page)).filter((n) => n !== 'the screen under the dock' && n !== 'screen'), []);
    // The page scrolls, and nothing that scrolls hides its scroll bar.
    assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight));
    assert.deepEqual(await page.evaluate(() => ['html', 'body', 'main', '#help', '#preview', '#report']
      .filter((s) => getComputedStyle(document.querySelector(s)).scrollbarWidth === 'none')), []);
    assert.deepEqual(errors, []);
  });
}

test('the user picks the scale', async (t) => {
  const {page, errors} = await opened(t, {width: 1366, height: 768});
  await page.select('#scale', '2');
  assert.equal((await shown(page)).scale, 2);
  await page.select('#scale', '1');
  assert.equal((await shown(page)).scale, 1);
  await page.select('#scale', 'auto');
  assert.equal((await shown(page)).scale, 1);
  assert.deepEqual(errors, []);
});

test('on a phone the screen fills the width and the key bar drives the editor', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  // Down a row, the dot editor, two dots drawn with Shift, Ctrl+Q in the editor does nothing,
  // closed and saved (C and Y from the phone's keyboard).
  assert.equal(replay(dir, 'key Down\nkey Enter\nhold shift\nwait\nkey Right\nrelease shift\nwait\n' +
    'key Esc\nkey c\nkey y\n', NAME), 3);
  const saved = fs.readFileSync(path.join(dir, NAME));

  const {page, errors} = await opened(t, {width: 390, height: 844, scale: 3, touch: true, mobile: true});
  const s = await shown(page);
  // 390 pixels of ratio 3 would give 1.83 device pixels a dot: every dot is 2, and the screen
  // scrolls across the few pixels past the window.
  assert.equal(s.scale, 2);
  assert.ok(Math.abs(s.width - 640 * 2 / 3) < 0.1, `the width: ${s.width}`);
  assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).imageRendering), 'pixelated');
  assert.equal(await page.$eval('#keybar', (b) => getComputedStyle(b).display), 'flex');
  const tap = async (key) => {
    await page.tap(`#keybar button[data-key="${key}"]`);
    await settled(page);
  };
  for (const key of ['ArrowDown', 'Enter', 'Shift', 'ArrowRight', 'Shift', 'Escape']) await tap(key);
  await page.keyboard.type('c');
  await settled(page);
  await page.keyboard.type('y');
  await settled(page);
  const bytes = await page.evaluate(() => Array.from(window.kdjPage.fileBytes('SHNMK16.FNT')));
  assert.deepEqual(Buffer.from(bytes), saved);
  assert.deepEqual(errors, []);
});

test('scales count CSS pixels with whole device pixels a dot, scroll when wider, and fill the window', async (t) => {
  const {page, errors} = await opened(t, {width: 1400, height: 1000, scale: 1.25});
  const label = (v) => page.$eval(`#scale option[value="${v}"]`, (o) => o.textContent);
  await page.select('#scale', '1');
  let s = await shown(page);
  assert.equal(s.scale, 2, 'at least 1 CSS pixel a dot: 2 device pixels');
  assert.equal(s.width, 640 * 2 / 1.25);
  assert.equal(await label('1'), '1× (1.6× here, whole device pixels)');
  assert.equal(await label('4'), '4×');
  await page.select('#scale', '2');
  s = await shown(page);
  assert.equal(s.scale, 3);
  assert.ok(await page.$eval('#screen-area', (a) => a.scrollWidth > a.clientWidth &&
    getComputedStyle(a).overflowX === 'auto'), 'wider than the window: it scrolls across');
  await page.select('#scale', 'fill');
  s = await shown(page);
  assert.ok(s.width > 640 * 1.5 && s.right <= s.windowWidth + 0.5, `filled: ${JSON.stringify(s)}`);
  assert.deepEqual(await inView(page), []);
  assert.deepEqual(errors, []);
});

test('on a phone the magnifier zooms to 9 pixels a cell or more, in view, and a finger draws on it', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  assert.equal(replay(dir, 'key Enter\nmouse -4096 -4096\nwait\nmouse 20 12\nwait\nmouse down\nwait\n' +
    'mouse up\nwait\nshot drawn\n', NAME), 3);
  const drawn = readPbm(path.join(dir, 'shots', 'drawn.pbm'));
  const {page, errors} = await opened(t, {width: 390, height: 844, scale: 3, touch: true, mobile: true});
  await page.tap('#keybar button[data-key="Enter"]');
  await settled(page);
  const magnifier = () => page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const dot = r.width / 640;
    return {cell: dot * 8, left: r.left + 80 * dot, right: r.left + 208 * dot, top: r.top + 64 * dot,
      bottom: r.top + 192 * dot, dot, x: r.left, y: r.top};
  });
  assert.ok((await magnifier()).cell < 9, 'small before');
  await page.tap('#zoom');
  const m = await magnifier();
  assert.ok(m.cell >= 9, `a cell of ${m.cell} pixels`);
  assert.ok(Math.abs(m.dot * 3 - Math.round(m.dot * 3)) < 1e-3, `whole device pixels a dot: ${JSON.stringify(m)}`);
  assert.ok(m.left >= 0 && m.right <= 390 && m.top >= 0 && m.bottom <= 844, `in view: ${JSON.stringify(m)}`);
  // A tap on cell (3, 2).
  await page.touchscreen.tap(m.left + 2.5 * m.cell, m.top + 1.5 * m.cell);
  await settled(page);
  assert.equal(difference(await screen(page), drawn), '');
  await page.tap('#zoom');
  assert.ok((await magnifier()).cell < 9, 'back');
  assert.deepEqual(errors, []);
});

// What appears once the page is ready (the first visit's line, the status line's sentence)
// moves nothing: no layout shift from loading to ready, at a phone's width and a desktop's.
for (const w of [{width: 412, height: 823, scale: 1.75, touch: true, mobile: true}, {width: 1280, height: 713}]) {
  test(`loading moves nothing in a ${w.width} x ${w.height} window`, async (t) => {
    const {page, errors} = await openPage(t, {...w, before: (p) => p.evaluateOnNewDocument(() => {
      window.shifts = [];
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) window.shifts.push(e.sources.map((s) => s.node && s.node.id));
      }).observe({type: 'layout-shift', buffered: true});
    })});
    assert.equal(await page.$eval('#first-visit', (e) => e.hidden), false, 'a first visit');
    // Two frames drawn since ready: any shift of the change is reported.
    const shifts = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
      requestAnimationFrame(() => setTimeout(() => resolve(window.shifts))))));
    assert.deepEqual(shifts, []);
    assert.deepEqual(errors, []);
  });
}
