// The page's own parts: crisp pixels at a fractional device pixel ratio, the beep heard
// through WebAudio, the text screen, the sample font, and Shift released on leaving.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  WAIT_MS, buildDir, chooseFont, copyFont, decodePng, difference, openPage, press, readPbm, replay,
  screen, settled, tempDir,
} from './harness.mjs';

test('at device pixel ratio 1.25 every dot is whole device pixels', async (t) => {
  const {page, errors} = await openPage(t, {scale: 1.25});
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  await chooseFont(page, copyFont('ILGZ24XB.FNT', dir));
  const layout = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {ratio, scale: window.kdjPage.scale(), left: r.left * ratio, top: r.top * ratio,
      shown: r.width * ratio};
  });
  assert.equal(layout.ratio, 1.25);
  assert.ok(Number.isInteger(layout.scale) && layout.scale >= 1);
  assert.ok(Math.abs(layout.shown - 640 * layout.scale) < 1e-6, 'a whole number of device pixels a dot');
  assert.ok(Math.abs(layout.left - Math.round(layout.left)) < 1e-3, `left at ${layout.left}`);
  assert.ok(Math.abs(layout.top - Math.round(layout.top)) < 1e-3, `top at ${layout.top}`);
  // What the window shows, in device pixels: each dot a scale x scale square of one colour.
  const dots = await screen(page);
  const shot = decodePng(await page.screenshot({type: 'png'}), 'the screenshot');
  assert.equal(shot.header.width, 1400 * 1.25, 'the screenshot in device pixels');
  const s = layout.scale;
  const [left, top] = [Math.round(layout.left), Math.round(layout.top)];
  const red = (x, y) => shot.pixels[y * shot.stride + x * shot.channels];
  for (let y = 0; y < 400; y += 7) {
    for (let x = 0; x < 640; x += 3) {
      const values = new Set();
      for (let j = 0; j < s; ++j)
        for (let i = 0; i < s; ++i) values.add(red(left + x * s + i, top + y * s + j));
      assert.equal(values.size, 1, `dot (${x}, ${y}) is one colour: ${[...values]}`);
      assert.equal([...values][0] > 0x80 ? 1 : 0, dots[y * 640 + x], `dot (${x}, ${y})`);
    }
  }
  assert.deepEqual(errors, []);
});

test('a missing font: the message on the text screen, the beep heard, the end', async (t) => {
  const {page, errors} = await openPage(t);
  await page.evaluate(() => window.kdjPage.open('X.FNT', new Uint8Array(17), 'NONE.FNT'));
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.$eval('#text-screen', (e) => e.textContent), /File\(\$fontx\) not found\./);
  await page.waitForFunction(() => window.kdjPage.heard() > 0, {timeout: WAIT_MS});
  assert.deepEqual(errors, []);
});

test('the sample font opens; leaving the page releases Shift', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  fs.copyFileSync(path.join(buildDir, 'SAMPLE16.FNT'), path.join(dir, 'SAMPLE16.FNT'));
  assert.equal(replay(dir, 'key Enter\nhold shift\nwait\nshot held\nrelease shift\nwait\nshot released\n',
    'SAMPLE16.FNT'), 3);
  const shot = (name) => readPbm(path.join(dir, 'shots', `${name}.pbm`));
  assert.notEqual(difference(shot('held'), shot('released')), '', 'the pen shows on the screen');

  const {page, errors} = await openPage(t);
  await page.click('#sample');
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  assert.equal(difference(await screen(page), shot('held')), '', 'Shift held');
  // The page loses the focus with Shift still down: its release is never seen.
  await page.evaluate(() => document.getElementById('keys').blur());
  await settled(page);
  assert.equal(difference(await screen(page), shot('released')), '', 'Shift released');
  assert.deepEqual(errors, []);
});

test('a font dropped on the page opens as kdj-replay shows it', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('ILGH16XB.FNT', dir);
  assert.equal(replay(dir, 'shot table\n', 'ILGH16XB.FNT'), 3);
  const {page, cdp, errors} = await openPage(t);
  const data = {items: [], files: [font], dragOperationsMask: 1};
  for (const type of ['dragEnter', 'dragOver', 'drop'])
    await cdp.send('Input.dispatchDragEvent', {type, x: 300, y: 300, data});
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  const want = readPbm(path.join(dir, 'shots', 'table.pbm'));
  assert.equal(difference(await screen(page), want), '');
  assert.deepEqual(errors, []);
});

test('the video mode field starts the program with /VM=', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('shnmk16.fnt', dir, 'SHNMK16.FNT');
  assert.equal(replay(dir, 'shot mode6\n', 'SHNMK16.FNT /VM=06'), 3);
  const mode6 = readPbm(path.join(dir, 'shots', 'mode6.pbm'));
  assert.equal(replay(dir, 'shot plain\n', 'SHNMK16.FNT'), 3);
  assert.notEqual(difference(mode6, readPbm(path.join(dir, 'shots', 'plain.pbm'))), '');
  const {page, errors} = await openPage(t);
  await page.select('#mode', '06');
  await chooseFont(page, font);
  assert.equal(difference(await screen(page), mode6), '');
  assert.deepEqual(errors, []);
});

test('the large glyphs box starts the program with /BIG', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('ILGZ32XB.FNT', dir);
  assert.equal(replay(dir, 'shot big\n', 'ILGZ32XB.FNT /BIG /VM=74'), 3);
  const big = readPbm(path.join(dir, 'shots', 'big.pbm'));
  const {page, errors} = await openPage(t);
  await page.select('#mode', '74');
  await page.click('#big');
  await chooseFont(page, font);
  assert.equal(difference(await screen(page), big), '');
  assert.deepEqual(errors, []);
});

test('the codes choice starts the program with /UNI or /SJIS', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const unicode = copyFont('unscii-8.fnt', dir);
  const sjis = copyFont('shnmk16.fnt', dir, 'SHNMK16.FNT');
  assert.equal(replay(dir, 'shot forced\n', 'unscii-8.fnt /SJIS'), 3);
  const forced = readPbm(path.join(dir, 'shots', 'forced.pbm'));
  assert.equal(replay(dir, 'shot read\n', 'unscii-8.fnt'), 3);
  assert.notEqual(difference(forced, readPbm(path.join(dir, 'shots', 'read.pbm'))), '');
  assert.equal(replay(dir, 'shot uni\n', 'SHNMK16.FNT /UNI'), 3);
  const uni = readPbm(path.join(dir, 'shots', 'uni.pbm'));
  {
    const {page, errors} = await openPage(t);
    await page.select('#coding', 'SJIS');
    await chooseFont(page, unicode);
    assert.equal(difference(await screen(page), forced), '');
    assert.deepEqual(errors, []);
  }
  {
    const {page, errors} = await openPage(t);
    await page.select('#coding', 'UNI');
    await chooseFont(page, sjis);
    assert.equal(difference(await screen(page), uni), '');
    assert.deepEqual(errors, []);
  }
});

test('a double-byte font of a size not built into the page: the page says so', async (t) => {
  const {page, errors} = await openPage(t);
  // A 20 x 20 FONTX2 file of one code block, 8140 to 8142.
  const status = await page.evaluate(async () => {
    const glyph = 3 * 20;
    const bytes = new Uint8Array(18 + 4 + 3 * glyph);
    bytes.set([...'FONTX2TWENTY  '].map((c) => c.charCodeAt(0)));
    bytes.set([20, 20, 1, 1, 0x40, 0x81, 0x42, 0x81], 14);
    await window.kdjPage.open('TWENTY.FNT', bytes);
    return document.getElementById('status').textContent;
  });
  assert.match(status, /The page has no 20 x 20 Japanese glyphs of its own: codes that a rebuild adds and the font lacks stay blank/);
  await settled(page);
  assert.equal(await page.evaluate(() => window.kdjPage.running()), true);
  assert.deepEqual(errors, []);
});

test('a font opened again after the program ends leaves no copy of the one before', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await openPage(t);
  for (const font of ['ILGH16XB.FNT', 'ILGZ24XB.FNT', 'ILGH16XB.FNT']) {
    await chooseFont(page, copyFont(font, dir));
    assert.equal((await page.evaluate(() => window.kdjPage.runFolders())).length, 1, font);
    await press(page, 'Escape', 'y');
    await page.waitForSelector('#ended:not([hidden])');
  }
  assert.deepEqual(errors, []);
});
