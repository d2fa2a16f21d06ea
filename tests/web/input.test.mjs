// Every input device lands where the user means: Shift+Enter as kdj-replay's S-Enter, a click
// on a cell of the magnifier on that cell whatever the mouse did before, the pen let go when
// the browser takes the pointer away, a finger as a pen, and the keyboard given back to the
// editor by a click outside the form fields.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, difference, openPage, openWithFont, press, readPbm, replay, screen, settled,
  tempDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';

// The replay's shots of a script on a fresh copy of the font.
function shots(script) {
  const dir = tempDir();
  copyFont(FONT, dir, NAME);
  assert.equal(replay(dir, script, NAME), 3, 'the replay ends with its script');
  const shot = (name) => readPbm(path.join(dir, 'shots', `${name}.pbm`));
  return {dir, shot};
}

const opened = (t, options) => openWithFont(t, FONT, NAME, options);

// The window's point on the middle of a screen dot.
async function dotPoint(page, x, y) {
  const box = await (await page.$('#screen')).boundingBox();
  const dot = box.width / 640;
  return [box.x + (x + 0.5) * dot, box.y + (y + 0.5) * dot];
}

// The middle of the magnifier's cell (column, row), counted from 1.
const cell = (column, row) => [80 + 8 * (column - 1) + 4, 64 + 8 * (row - 1) + 4];

test('Shift+Enter in the table opens the dot editor as S-Enter does, no dot set', async (t) => {
  const {dir, shot} = shots('key S-Enter\nshot editor\nkey Enter\nshot plain\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t);
  await page.keyboard.down('Shift');
  await settled(page);
  await press(page, 'Enter');
  // Shift is still down: the editor must not take it for the pen.
  assert.equal(difference(await screen(page), shot('editor')), '', 'the editor, no dot set');
  await page.keyboard.up('Shift');
  await settled(page);
  assert.equal(difference(await screen(page), shot('editor')), '');
  assert.deepEqual(errors, []);
});

test('a click on a cell of the magnifier changes that cell, whatever the mouse did before', async (t) => {
  const {dir, shot} = shots('key Enter\nmouse -4096 -4096\nwait\nmouse 12 12\nwait\n' +
    'mouse down\nwait\nmouse up\nwait\nshot clicked\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t);
  await press(page, 'Enter');
  // Motion over the magnifier and past its edges, out of the screen and back.
  for (const [x, y] of [[100, 100], [639, 399], [5, 5], [400, 300]]) {
    await page.mouse.move(...await dotPoint(page, x, y), {steps: 4});
    await settled(page);
  }
  await page.mouse.move(1390, 990, {steps: 4});
  await page.mouse.move(...await dotPoint(page, 300, 50), {steps: 3});
  await settled(page);
  await page.mouse.move(...await dotPoint(page, ...cell(2, 2)), {steps: 2});
  await page.mouse.down();
  await settled(page);
  await page.mouse.up();
  await settled(page);
  assert.equal(difference(await screen(page), shot('clicked')), '', 'cell (2, 2) set');
  assert.deepEqual(errors, []);
});

test('with /BIG the pen follows the pointer over a magnifier of smaller cells', async (t) => {
  // 32 x 32 dots: cells of 6 pixels, crossed in 6 mickeys. The pen goes down on the cell of
  // column 20, row 9, is pushed past the right edge (the cursor stops on column 32) and comes
  // back onto column 30: a dot set on each cell from 20 to 32.
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('ILGZ32XB.FNT', dir);
  assert.equal(replay(dir, 'key Enter\nmouse -4096 -4096\nwait\nmouse 114 48\nwait\n' +
    'mouse down\nwait\n' + 'mouse 6 0\nwait\n'.repeat(11) + 'mouse 11 0\nwait\nmouse -6 0\nwait\n' +
    'mouse -8 0\nwait\nmouse up\nwait\nshot drawn\n',
  'ILGZ32XB.FNT /BIG'), 3);
  const drawn = readPbm(path.join(dir, 'shots', 'drawn.pbm'));
  const {page, errors} = await openPage(t);
  await page.click('#big');
  await chooseFont(page, font);
  await press(page, 'Enter');
  const y = 64 + 6 * 8 + 3;
  await page.mouse.move(...await dotPoint(page, 80 + 6 * 19 + 3, y));
  await page.mouse.down();
  await settled(page);
  await page.mouse.move(...await dotPoint(page, 300, y));
  await settled(page);
  await page.mouse.move(...await dotPoint(page, 80 + 6 * 29 + 3, y));
  await settled(page);
  await page.mouse.up();
  await settled(page);
  assert.equal(difference(await screen(page), drawn), '', 'dots on columns 20 to 32');
  assert.deepEqual(errors, []);
});

test('the pen is let go when the pointer is cancelled, its capture lost, or the page left', async (t) => {
  const {dir, shot} = shots('key Enter\nmouse -4096 -4096\nwait\nmouse 28 20\nwait\n' +
    'mouse down\nwait\nshot down\nmouse up\nwait\nshot up\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t);
  assert.equal(await page.$eval('#screen', (c) => getComputedStyle(c).touchAction), 'none');
  await press(page, 'Enter');
  const losses = {
    pointercancel: () => page.$eval('#screen', (c) =>
      c.dispatchEvent(new PointerEvent('pointercancel', {pointerId: 1, bubbles: true}))),
    lostpointercapture: () => page.$eval('#screen', (c) =>
      c.dispatchEvent(new PointerEvent('lostpointercapture', {pointerId: 1, bubbles: true}))),
    'the window left': () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
  };
  let first = true;
  for (const [how, lose] of Object.entries(losses)) {
    await page.mouse.move(...await dotPoint(page, ...cell(4, 3)));
    await page.mouse.down();
    await settled(page);
    // The first press sets the dot; later ones clear and set it again, each time let go.
    if (first) assert.equal(difference(await screen(page), shot('down')), '', 'the pen down');
    await lose();
    await settled(page);
    if (!first) {
      // Pressed again over the set dot: the press clears it; let go, a press sets it again.
      await page.mouse.up();
      await page.mouse.move(...await dotPoint(page, ...cell(4, 3)));
      await page.mouse.down();
      await settled(page);
      await lose();
      await settled(page);
    }
    assert.equal(difference(await screen(page), shot('up')), '', `the pen let go: ${how}`);
    await page.mouse.up();
    await settled(page);
    first = false;
  }
  assert.deepEqual(errors, []);
});

test('a finger draws as the pen, and nothing is drawn after it lifts', async (t) => {
  const {dir, shot} = shots('key Enter\nmouse -4096 -4096\nwait\nmouse 12 4\nwait\n' +
    'mouse down\nwait\nmouse 8 0\nwait\nmouse 8 0\nwait\nmouse up\nwait\nmouse 0 16\nwait\nshot drawn\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t, {touch: true});
  await press(page, 'Enter');
  await page.touchscreen.touchStart(...await dotPoint(page, ...cell(2, 1)));
  await settled(page);
  await page.touchscreen.touchMove(...await dotPoint(page, ...cell(3, 1)));
  await settled(page);
  await page.touchscreen.touchMove(...await dotPoint(page, ...cell(4, 1)));
  await settled(page);
  await page.touchscreen.touchEnd();
  await settled(page);
  // The pointer then moves on with no button: the cursor follows, no dot.
  await page.mouse.move(...await dotPoint(page, ...cell(4, 3)));
  await settled(page);
  assert.equal(difference(await screen(page), shot('drawn')), '');
  assert.deepEqual(errors, []);
});

test('Ctrl+Z, Ctrl+Y, Shift+Ctrl+Z and the key bar\'s Undo and Redo act as kdj-replay\'s ^Z, ^Y, S-^Z', async (t) => {
  // Two dots set, each a step; undone, redone and undone again, from the keyboard and the bar.
  const steps = [
    {keys: ['Enter', ' ', 'ArrowRight', ' ', 'ArrowDown'],
      script: 'key Enter\nkey Space\nkey Right\nkey Space\nkey Down\n'},
    {keys: ['Control+z'], script: 'key ^Z\n'},
    {tap: 'z', script: 'key ^Z\n'},
    {keys: ['Shift+Control+z'], script: 'key S-^Z\n'},
    {tap: 'y', script: 'key ^Y\n'},
    {keys: ['Control+z'], script: 'key ^Z\n'},
    {keys: ['Control+y'], script: 'key ^Y\n'},
  ];
  let script = '';
  steps.forEach((s, i) => {
    script += `${s.script}shot step${i}\n`;
  });
  const {dir, shot} = shots(`${script}key Esc\nkey c\nkey y\n`);
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t, {width: 390, height: 844, scale: 3, touch: true, mobile: true});
  let previous = null;
  for (const [i, s] of steps.entries()) {
    if (s.keys) await press(page, ...s.keys);
    if (s.tap) {
      await page.tap(`#keybar button[data-key="${s.tap}"][data-ctrl="true"]`);
      await settled(page);
    }
    const want = shot(`step${i}`);
    assert.equal(difference(await screen(page), want), '', `step ${i}: ${s.script}`);
    if (previous) assert.notEqual(difference(want, previous), '', `${s.script} changes the screen`);
    previous = want;
  }
  await press(page, 'Escape', 'c', 'y');
  const bytes = await page.evaluate(() => Array.from(window.kdjPage.fileBytes('SHNMK16.FNT')));
  assert.deepEqual(Buffer.from(bytes), fs.readFileSync(path.join(dir, NAME)));
  assert.deepEqual(errors, []);
});

test('a click outside the form fields gives the keyboard back to the editor, and the page says so', async (t) => {
  const {page, errors} = await opened(t);
  const state = () => page.evaluate(() => ({
    keys: document.activeElement === document.getElementById('keys'),
    said: document.getElementById('focus-state').textContent,
  }));
  const has = 'The editor has the keyboard (F6: to the page\'s controls).';
  assert.deepEqual(await state(), {keys: true, said: has});
  await page.focus('#mode');
  assert.deepEqual(await state(), {keys: false, said: 'Click the screen (or Tab to it) to type in the editor.'});
  await page.click('#status');
  assert.deepEqual(await state(), {keys: true, said: has});
  await page.focus('#mode');
  await page.click('#notes h2');
  assert.equal((await state()).keys, true, 'a heading below the screen');
  // A form field keeps what it is given.
  await page.click('#mode');
  assert.equal((await state()).keys, false);
  await page.keyboard.press('Escape');
  assert.deepEqual(errors, []);
});

test('a fast stroke sets every cell it crosses, as a slow one does', async (t) => {
  // Across 15 cells of row 1 in 8 pointer events, and down a diagonal of 10 cells in 3, as
  // kdj-replay draws them a cell a mouse read.
  const across = 'mouse -4096 -4096\nwait\nmouse 4 4\nwait\nmouse down\nwait\n' +
    'mouse 8 0\nwait\n'.repeat(14) + 'mouse up\nwait\n';
  const diagonal = 'mouse -4096 -4096\nwait\nmouse 4 20\nwait\nmouse down\nwait\n' +
    'mouse 8 8\nwait\n'.repeat(9) + 'mouse up\nwait\n';
  const {dir, shot} = shots(`key Enter\n${across}${diagonal}shot drawn\n`);
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  for (const touch of [false, true]) {
    const {page, errors} = await opened(t, {touch});
    await press(page, 'Enter');
    const strokes = [[cell(1, 1), cell(15, 1), 8], [cell(1, 3), cell(10, 12), 3]];
    for (const [from, to, events] of strokes) {
      const [a, b] = [await dotPoint(page, ...from), await dotPoint(page, ...to)];
      const at = (k) => [a[0] + (b[0] - a[0]) * k / events, a[1] + (b[1] - a[1]) * k / events];
      if (touch) {
        await page.touchscreen.touchStart(...a);
        for (let k = 1; k <= events; ++k) await page.touchscreen.touchMove(...at(k));
        await page.touchscreen.touchEnd();
      } else {
        await page.mouse.move(...a);
        await page.mouse.down();
        for (let k = 1; k <= events; ++k) await page.mouse.move(...at(k));
        await page.mouse.up();
      }
      await settled(page);
    }
    assert.equal(difference(await screen(page), shot('drawn')), '', touch ? 'a finger' : 'the mouse');
    assert.deepEqual(errors, []);
  }
});

test('in the dot editor only a press on the magnifier is the pen; elsewhere it gives the keyboard back', async (t) => {
  const {dir, shot} = shots('key Enter\nshot editor\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t);
  await press(page, 'Enter');
  // The reference pane, the actual-size preview, the key help, just past the magnifier's edges.
  for (const [x, y] of [[450, 120], [230, 70], [100, 350], [79, 100], [80 + 16 * 8, 100], [100, 64 + 16 * 8]]) {
    await page.focus('#mode');
    await page.mouse.move(...await dotPoint(page, x, y));
    await page.mouse.down();
    await settled(page);
    await page.mouse.up();
    await settled(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys', `(${x}, ${y}): the keyboard`);
    // The cursor follows the pointer back onto the first cell: no dot set anywhere.
    await page.mouse.move(...await dotPoint(page, ...cell(1, 1)));
    await settled(page);
    assert.equal(difference(await screen(page), shot('editor')), '', `(${x}, ${y}): no dot`);
  }
  assert.deepEqual(errors, []);
});

test('a press on a glyph of the character table moves the cursor there as the arrow keys do', async (t) => {
  const {dir, shot} = shots('key Right Right Right Down Down\nshot down\nkey Up Up Left Left\nshot up\n' +
    'key Enter\nshot editor\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await opened(t);
  // The middle of the table's cell (column, row), counted from 0.
  const tableCell = (column, row) => [(6 + 3 * column) * 8 + 8, 48 + 24 * row + 8];
  const click = async (column, row) => {
    await page.mouse.click(...await dotPoint(page, ...tableCell(column, row)));
    await settled(page);
  };
  await click(3, 2);
  assert.equal(difference(await screen(page), shot('down')), '', 'down and to the right');
  // Cells past the page's end and the enlarged view are no glyphs: nothing moves.
  await click(15, 3);
  await click(4, 8);
  await page.mouse.click(...await dotPoint(page, 500, 100));
  await settled(page);
  assert.equal(difference(await screen(page), shot('down')), '', 'no glyph pressed');
  await click(1, 0);
  assert.equal(difference(await screen(page), shot('up')), '', 'up and to the left');
  await press(page, 'Enter');
  assert.equal(difference(await screen(page), shot('editor')), '', 'the dot editor on that glyph');
  assert.deepEqual(errors, []);
});

test('the keyboard alone opens a font, leaves the editor with F6 and comes back with Tab', async (t) => {
  const {dir, shot} = shots('shot table\nkey Right\nshot right\n');
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await openPage(t);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'file', 'Open a font… is the first stop');
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(page, copyFont(FONT, own, NAME));
  await press(page, 'F6');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'file', 'F6: to the page\'s controls');
  assert.equal(difference(await screen(page), shot('table')), '', 'F6 never reaches the editor');
  // Tab goes through the controls and onto the screen's field, the editor's keyboard.
  let stops = 0;
  while (await page.evaluate(() => document.activeElement.id) !== 'keys') {
    assert.ok(++stops < 30, 'Tab reaches the editor');
    await page.keyboard.press('Tab');
  }
  await press(page, 'ArrowRight');
  assert.equal(difference(await screen(page), shot('right')), '', 'the editor has the keyboard again');
  assert.deepEqual(errors, []);
});
