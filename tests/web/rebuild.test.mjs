// A font with a Japanese name: a character typed through the input method in the jump
// screen, a rebuild through the code map that takes glyphs from the driver's baked fonts,
// the rebuilt file offered with kdj-replay's bytes, and the end of the program reported.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, difference, downloaded, openPage, press, readPbm, replay, screen,
  settled, tempDir,
} from './harness.mjs';

const NAME = 'シノノメ16.FNT';
const NEW = 'シノノメ16.NEW';

// The code map opens at EA00; EA80 to EA82 are codes the font lacks and the driver has.
const down8 = Array(8).fill('ArrowDown');

test('typed Japanese, a rebuild and the end of the program', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('shnmk16.fnt', dir, NAME);
  const original = fs.readFileSync(font);
  const script = 'key F3\ntext 亜\nkey Enter\nshot typed\n' +
    'key F3\ntext EA7E\nkey Enter\nkey ^Q ^P\n' +
    `key ${down8.map(() => 'Down').join(' ')}\nkey Space Right Space Right Space\nshot marked\n` +
    'key S-Enter\nshot rebuilt\nkey Esc\nkey y\n';
  assert.equal(replay(dir, script, NAME), 0, 'the program ends');
  const rebuilt = fs.readFileSync(path.join(dir, NEW));

  const {page, cdp, downloads, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  fs.writeFileSync(path.join(own, NAME), original);
  await chooseFont(page, path.join(own, NAME));

  // 亜 composed from its reading, then committed.
  await press(page, 'F3');
  await cdp.send('Input.imeSetComposition', {text: 'あ', selectionStart: 1, selectionEnd: 1});
  await cdp.send('Input.imeSetComposition', {text: '亜', selectionStart: 1, selectionEnd: 1});
  await cdp.send('Input.insertText', {text: '亜'});
  await settled(page);
  await press(page, 'Enter');
  const typed = readPbm(path.join(dir, 'shots', 'typed.pbm'));
  assert.equal(difference(await screen(page), typed), '', 'the jump to 亜');

  await press(page, 'F3');
  await page.keyboard.type('EA7E');
  await settled(page);
  await press(page, 'Enter', 'Control+q', 'Control+p', ...down8, ' ', 'ArrowRight', ' ',
    'ArrowRight', ' ');
  const marked = readPbm(path.join(dir, 'shots', 'marked.pbm'));
  assert.equal(difference(await screen(page), marked), '', 'the marked code map');
  await press(page, 'Shift+Enter');
  assert.equal(difference(await screen(page), readPbm(path.join(dir, 'shots', 'rebuilt.pbm'))), '');

  const link = await page.waitForSelector(`#files a[download="${NEW}"]`);
  // Not downloaded yet: leaving the page asks first.
  const asked = new Promise((resolve) => {
    page.once('dialog', async (d) => {
      resolve(d.type());
      await d.dismiss();
    });
  });
  await Promise.all([asked, page.evaluate(() => location.reload())]);
  assert.equal(await asked, 'beforeunload');
  assert.equal(await page.evaluate(() => window.kdjPage.running()), true, 'still on the page');
  await page.focus('#keys');
  await link.click();
  const got = await downloaded(downloads, NEW);
  assert.deepEqual(got, rebuilt, `${NEW} as kdj-replay writes it`);
  // The driver's glyph of EA80 is in it, not a blank one.
  const glyphs = got.subarray(got.length - 3 * 32);
  assert.ok(glyphs.subarray(0, 32).some((b) => b !== 0), 'EA80 drawn from the baked font');

  await press(page, 'Escape', 'y');
  if (process.env.KDJ_WEB_DEBUG) await page.screenshot({path: '/tmp/end.png'});
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.$eval('#status', (e) => e.textContent), /ended \(exit code 0\)/);
  assert.equal(await page.evaluate(() => window.kdjPage.running()), false);

  // Another font on the same page: a new run of the program.
  const other = copyFont('ILGH16XB.FNT', own);
  assert.equal(replay(own, 'shot table\n', 'ILGH16XB.FNT'), 3);
  await chooseFont(page, other);
  assert.equal(difference(await screen(page), readPbm(path.join(own, 'shots', 'table.pbm'))), '');
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
  assert.deepEqual(errors, []);
});
