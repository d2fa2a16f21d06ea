// A font whose name has a blank and characters Shift-JIS lacks or gives back as another
// character: the program edits and rebuilds exactly that file, and the page offers the
// edited font and the rebuilt file under their names with kdj-replay's bytes.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, downloaded, openPage, press, replay, settled, tempDir,
} from './harness.mjs';

// é has no Shift-JIS form; 〜 (U+301C) has one that comes back as ～ (U+FF5E).
const NAME = 'café 〜2.fnt';
const NEW = 'café 〜2.NEW';

// kdj-replay's command line ends a name at a blank: it edits a plain copy.
const PLAIN = 'CAFE.FNT';
const PLAIN_NEW = 'CAFE.NEW';

const down8 = Array(8).fill('ArrowDown');

test('a name with a blank and characters Shift-JIS lacks is kept exactly', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const original = fs.readFileSync(copyFont('shnmk16.fnt', dir, PLAIN));
  // A dot drawn with Shift held and saved; then EA80 to EA82 rebuilt in from the driver.
  const script = 'key Enter\nhold shift\nwait\nkey Right\nrelease shift\nwait\n' +
    'key Esc\nkey c\nkey y\n' +
    'key F3\ntext EA7E\nkey Enter\nkey ^Q ^P\n' +
    `key ${down8.map(() => 'Down').join(' ')}\nkey Space Right Space Right Space\n` +
    'key S-Enter\nkey Esc\nkey y\n';
  assert.equal(replay(dir, script, PLAIN), 0, 'the replay ends the program');
  const edited = fs.readFileSync(path.join(dir, PLAIN));
  const rebuilt = fs.readFileSync(path.join(dir, PLAIN_NEW));
  assert.notDeepEqual(edited, original, 'the replay saved a change');

  const {page, downloads, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  fs.writeFileSync(path.join(own, NAME), original);
  await chooseFont(page, path.join(own, NAME));
  assert.equal(await page.$eval('#status', (e) => e.textContent), `Editing ${NAME}.`);

  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  await press(page, 'ArrowRight');
  await page.keyboard.up('Shift');
  await settled(page);
  await press(page, 'Escape', 'c', 'y', 'F3');
  await page.keyboard.type('EA7E');
  await settled(page);
  await press(page, 'Enter', 'Control+q', 'Control+p', ...down8, ' ', 'ArrowRight', ' ',
    'ArrowRight', ' ', 'Shift+Enter', 'Escape', 'y');
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.$eval('#status', (e) => e.textContent), /ended \(exit code 0\)/);

  // The folder the program ran in holds the font under its name and the rebuilt file beside
  // it, nothing else; the links carry the same names.
  const files = await page.evaluate(() => window.kdjPage.runFiles().sort());
  assert.deepEqual(files, [NEW, NAME].sort());
  const links = await page.$$eval('#files li a:first-child', (as) => as.map((a) => a.download).sort());
  assert.deepEqual(links, [NEW, NAME].sort());

  for (const [name, want] of [[NAME, edited], [NEW, rebuilt]]) {
    await (await page.waitForSelector(`#files a[download="${name}"]`)).click();
    assert.deepEqual(await downloaded(downloads, name), want, `${name} as kdj-replay writes it`);
  }
  assert.deepEqual(errors, []);
});
