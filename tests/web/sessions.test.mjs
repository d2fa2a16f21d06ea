// The fonts of today's display libraries in the page, a 32-dot Shift-JIS one and a
// Unicode-coded one: each opened with the start options it needs, scrolled, edited and saved,
// then rebuilt through the code map; every screen is the one kdj-replay shows for the same
// keys, and the downloads hold the bytes it writes. The runner draws from the page's own baked
// fonts, so that both rebuild from the same glyphs.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, difference, downloaded, openPage, press, pressShifted, readPbm, replay,
  screen, tempDir, webDir,
} from './harness.mjs';

const steps = [
  {name: 'table', keys: [], script: ''},
  {name: 'scrolled', keys: ['PageDown'], script: 'key PgDn\n'},
  {name: 'editor', keys: ['Enter'], script: 'key Enter\n'},
  {name: 'drawn', shift: ['ArrowDown', 'ArrowRight', 'ArrowRight'],
    script: 'hold shift\nwait\nkey Down\nkey Right\nkey Right\nrelease shift\nwait\n'},
  {name: 'saved', keys: ['Escape', 'c', 'y'], script: 'key Esc\nkey c\nkey y\n'},
  {name: 'code-map', keys: ['Control+q', 'Control+p'], script: 'key ^Q ^P\n'},
  {name: 'marked', keys: [' ', 'ArrowRight', 'ArrowRight', ' '],
    script: 'key Space\nkey Right\nkey Right\nkey Space\n'},
  {name: 'rebuilt', keys: ['Shift+Enter'], script: 'key S-Enter\n'},
];

const cases = [
  {fixture: 'ILGZ32XB.FNT', options: ' /BIG', start: async (page) => page.click('#big')},
  // Unicode-coded, as its block table says.
  {fixture: 'MDA_9x14.fnt', options: '', start: async () => {}},
];

// The page's baked driver fonts (fonts.json: the screen's 8 x 16 and the double-byte ones), as
// KDJ_FONTS lists files.
function bakedFonts() {
  const dir = path.join(webDir, 'fonts');
  const index = JSON.parse(fs.readFileSync(path.join(dir, 'fonts.json'), 'utf8'));
  const files = [...index.single, ...Object.values(index.double)];
  assert.ok(files.length > 1, `no baked fonts in ${dir}`);
  return files.map((f) => path.join(dir, f)).join(':');
}

for (const c of cases) {
  test(`${c.fixture}: scrolled, edited, saved and rebuilt as kdj-replay does it`, async (t) => {
    const dir = tempDir();
    t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
    const font = copyFont(c.fixture, dir);
    const original = fs.readFileSync(font);
    let script = '';
    for (const s of steps) script += `${s.script}shot ${s.name}\n`;
    assert.equal(replay(dir, script, c.fixture + c.options, {KDJ_FONTS: bakedFonts()}), 3,
      'the replay ends with its script');
    const stem = path.basename(c.fixture, path.extname(c.fixture));
    const rebuilt = fs.readFileSync(path.join(dir, `${stem}.NEW`));
    const saved = fs.readFileSync(font);
    assert.notDeepEqual(saved, original, 'the replay saved the edited glyph');

    const {page, downloads, errors} = await openPage(t);
    const own = tempDir();
    t.after(() => fs.rmSync(own, {recursive: true, force: true}));
    fs.writeFileSync(path.join(own, c.fixture), original);
    await c.start(page);
    await chooseFont(page, path.join(own, c.fixture));
    for (const s of steps) {
      for (const key of s.keys || []) await press(page, key);
      if (s.shift) await pressShifted(page, ...s.shift);
      const want = readPbm(path.join(dir, 'shots', `${s.name}.pbm`));
      assert.equal(difference(await screen(page), want), '', `screen ${s.name}`);
    }

    await page.focus('#keys');
    const fontLink = await page.waitForSelector(`#files a[download="${c.fixture}"]`);
    await fontLink.click();
    assert.deepEqual(await downloaded(downloads, c.fixture), saved, `${c.fixture} as saved`);
    const newLink = await page.waitForSelector(`#files a[download="${stem}.NEW"]`);
    await newLink.click();
    assert.deepEqual(await downloaded(downloads, `${stem}.NEW`), rebuilt, `${stem}.NEW as rebuilt`);
    assert.deepEqual(errors, []);
  });
}
