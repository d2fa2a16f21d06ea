// A Unicode-coded font rebuilt in the page: the code points it adds take their glyphs from the
// page's baked Shift-JIS fonts, through their Shift-JIS codes, byte for byte as kdj-replay
// writes the file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  buildDir, chooseFont, difference, downloaded, execFileSync, fontsDir, openPage, press,
  readPbm, replay, screen, tempDir,
} from './harness.mjs';

const NAME = 'HIRA16.FNT';
const NEW = 'HIRA16.NEW';

// The map opens at 3000; 3051 to 3053 (row 5) are hiragana the font lacks and the driver has.
const down5 = Array(5).fill('ArrowDown');

test('a Unicode-coded font gains code points from the baked fonts', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  execFileSync(path.join(buildDir, 'kdj-font'), ['convert', path.join(fontsDir, 'ILGZ16XB.FNT'),
    '-o', path.join(dir, NAME), '--unicode', '--codes', 'U+3041-U+3050', '-q']);
  const original = fs.readFileSync(path.join(dir, NAME));
  const script = 'key ^Q ^P\n' + `key ${down5.map(() => 'Down').join(' ')} Right Space Space Space\n` +
    'key S-Enter\nshot rebuilt\nkey Esc\nkey y\n';
  assert.equal(replay(dir, script, NAME), 0, 'the program ends');
  const rebuilt = fs.readFileSync(path.join(dir, NEW));

  const {page, downloads, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  fs.writeFileSync(path.join(own, NAME), original);
  await chooseFont(page, path.join(own, NAME));
  await press(page, 'Control+q', 'Control+p', ...down5, 'ArrowRight', ' ', ' ', ' ', 'Shift+Enter');
  assert.equal(difference(await screen(page), readPbm(path.join(dir, 'shots', 'rebuilt.pbm'))), '');

  const link = await page.waitForSelector(`#files a[download="${NEW}"]`);
  await page.focus('#keys');
  await link.click();
  const got = await downloaded(downloads, NEW);
  assert.deepEqual(got, rebuilt, `${NEW} as kdj-replay writes it`);
  // One block of code points, 3041 to 3053, the three added glyphs drawn.
  assert.equal(got[17], 1);
  assert.equal(got.readUInt16LE(18), 0x3041);
  assert.equal(got.readUInt16LE(20), 0x3053);
  for (let k = 0; k < 3; ++k) {
    const glyph = got.subarray(got.length - 32 * (3 - k), got.length - 32 * (2 - k));
    assert.ok(glyph.some((b) => b !== 0), `U+${(0x3051 + k).toString(16).toUpperCase()} drawn`);
  }

  await press(page, 'Escape', 'y');
  await page.waitForSelector('#ended:not([hidden])');
  assert.deepEqual(errors, []);
});
