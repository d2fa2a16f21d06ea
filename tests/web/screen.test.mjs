// The page shows what kdj-replay shows for the same keys, pen strokes and mouse motion, and
// offers the edited font with the bytes kdj-replay writes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, difference, downloaded, openPage, press, pressShifted, readPbm, replay,
  screen, settled, tempDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';

// Each step: what the page does, and the replay script lines that do the same; after each
// step both screens are compared.
const steps = [
  {name: 'table', keys: [], script: ''},
  {name: 'moved', keys: ['ArrowRight', 'ArrowRight', 'ArrowDown', 'PageDown'],
    script: 'key Right\nkey Right\nkey Down\nkey PgDn\n'},
  {name: 'editor', keys: ['Enter'], script: 'key Enter\n'},
  {name: 'shift-pen', shift: ['ArrowRight', 'ArrowRight', 'ArrowDown'],
    script: 'hold shift\nwait\nkey Right\nkey Right\nkey Down\nrelease shift\nwait\n'},
  // A press on the magnifier's cell (3, 2), dot (20, 12) of it, then motion by whole cells:
  // the page moves the mouse to the top left, then onto the cell, then presses.
  {name: 'mouse-pen', press: [80 + 20, 64 + 12], mouse: [[8, 0], [0, 8], [8, 0]],
    script: 'mouse -4096 -4096\nwait\nmouse 20 12\nwait\nmouse down\nwait\n' +
      'mouse 8 0\nwait\nmouse 0 8\nwait\nmouse 8 0\nwait\nmouse up\nwait\n'},
  {name: 'saved', keys: ['Escape', 'c', 'y'], script: 'key Esc\nkey c\nkey y\n'},
];

test('the page shows the screens kdj-replay shows, and offers the edited font', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont(FONT, dir, NAME);
  const original = fs.readFileSync(font);

  let script = '';
  for (const s of steps) script += `${s.script}shot ${s.name}\n`;
  assert.equal(replay(dir, script, NAME), 3, 'the replay ends with its script');

  const {page, downloads, errors} = await openPage(t);
  // The page edits its own copy: the replay changed the file in dir.
  const copy = path.join(tempDir(), NAME);
  t.after(() => fs.rmSync(path.dirname(copy), {recursive: true, force: true}));
  fs.writeFileSync(copy, original);
  await chooseFont(page, copy);
  const box = await (await page.$('#screen')).boundingBox();

  let previous = null;
  for (const s of steps) {
    for (const key of s.keys || []) await press(page, key);
    if (s.shift) await pressShifted(page, ...s.shift);
    if (s.mouse) {
      // Screen dots to the window's pixels; the pointer rests on the middle of a dot.
      const dot = box.width / 640;
      let [x, y] = s.press;
      const at = () => [box.x + (x + 0.5) * dot, box.y + (y + 0.5) * dot];
      await page.mouse.move(...at());
      await page.mouse.down();
      await settled(page);
      for (const [dx, dy] of s.mouse) {
        x += dx;
        y += dy;
        await page.mouse.move(...at(), {steps: 1});
        await settled(page);
      }
      await page.mouse.up();
      await settled(page);
    }
    const want = readPbm(path.join(dir, 'shots', `${s.name}.pbm`));
    const got = await screen(page);
    assert.equal(difference(got, want), '', `screen ${s.name}`);
    if (previous) assert.notEqual(difference(want, previous), '', `${s.name} changes the screen`);
    previous = want;
  }

  // Saved: the font's link, and its bytes are those kdj-replay wrote.
  const edited = fs.readFileSync(font);
  assert.notDeepEqual(edited, original, 'the replay changed the font');
  const link = await page.waitForSelector(`#files a[download="${NAME}"]`);
  await link.click();
  const bytes = await downloaded(downloads, NAME);
  assert.deepEqual(bytes, edited);
  assert.match(await page.$eval('#files', (e) => e.textContent), /downloaded\)/);
  assert.deepEqual(errors, []);
});
