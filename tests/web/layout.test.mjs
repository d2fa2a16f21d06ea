// The screen at its best size: 2x on laptop windows of 800 pixels and more, the scale the user
// picks, and on a phone the whole width with crisp pixels and an on-screen key bar that
// drives the editor.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, openPage, replay, settled, tempDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';

async function opened(t, options) {
  const o = await openPage(t, options);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(o.page, copyFont(FONT, own, NAME));
  return o;
}

const shown = (page) => page.evaluate(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  return {scale: window.kdjPage.scale(), top: r.top, bottom: r.bottom, left: r.left,
    right: r.right, width: r.width, height: innerHeight, windowWidth: innerWidth};
});

for (const [width, height, scale] of [[1280, 800, 2], [1440, 900, 2], [1366, 768, 1]]) {
  test(`a ${width} x ${height} window shows the screen at ${scale}x, all of it in view`, async (t) => {
    const {page, errors} = await opened(t, {width, height});
    const s = await shown(page);
    assert.equal(s.scale, scale);
    assert.equal(s.width, 640 * scale);
    assert.ok(s.top >= 0 && s.bottom <= s.height && s.left >= 0 && s.right <= s.windowWidth,
      `in view: ${JSON.stringify(s)}`);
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
  assert.ok(Math.abs(s.width - 390) < 1, `the width: ${s.width}`);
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
