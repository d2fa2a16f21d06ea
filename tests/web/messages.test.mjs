// Messages for people: what a file is before the program refuses it, how the program ended,
// a page opened as a file, and a missing part of the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {test} from 'node:test';

import {WAIT_MS, openPage, tempDir, webDir} from './harness.mjs';

const status = (page) => page.$eval('#status', (e) => e.textContent);

// A FONTX2 header of a single-byte font of w x h dots and its 256 blank glyphs.
function single(w, h) {
  const header = Buffer.from('FONTX2BIG     ', 'latin1');
  return Buffer.concat([header, Buffer.from([w, h, 0]), Buffer.alloc(256 * Math.ceil(w / 8) * h)]);
}

const files = [
  {name: 'RANDOM.FNT', bytes: Buffer.from(Array.from({length: 1000}, (_, i) => (i * 37 + 11) & 255)),
    what: /^RANDOM\.FNT is not a FONTX2 file: it does not begin with "FONTX2"\./},
  {name: 'EMPTY.FNT', bytes: Buffer.alloc(0), what: /^EMPTY\.FNT is empty: not a FONTX2 file\./},
  {name: 'PICTURE.FNT', bytes: Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]), Buffer.alloc(300)]),
    what: /^PICTURE\.FNT is not a FONTX2 file \(it is a PNG image\)/},
  {name: 'BIG32.FNT', bytes: single(32, 32),
    what: /^BIG32\.FNT is a 32 x 32 font: the editor opens glyphs of up to 24 x 24 dots; tick "Glyphs up to 64 dots" for larger ones\./},
];

test('a file the program refuses: the page says what it is, then how the program ended', async (t) => {
  const {page, errors} = await openPage(t);
  for (const f of files) {
    const from = await page.evaluate(() => window.kdjPage.said().length);
    await page.evaluate((name, bytes) => window.kdjPage.open(name, new Uint8Array(bytes)), f.name, [...f.bytes]);
    await page.waitForSelector('#ended:not([hidden])');
    // Every text the status line showed since, in order.
    const said = (await page.evaluate(() => window.kdjPage.said())).slice(from);
    const [before, after] = [said[0], said.at(-1)];
    assert.match(before, f.what, f.name);
    assert.match(after, new RegExp(`^${f.name.replace('.', '\\.')}: the program has ended with the message "[^"]+" \\(exit code \\d+\\)\\.`), f.name);
    const reason = before.replace(/ Starting the editor on it\.$/, '');
    assert.ok(after.endsWith(` ${reason}`), `${f.name}: the reason again`);
  }
  assert.deepEqual(errors, []);
});

test('a font the editor opens: no warning, and the end named', async (t) => {
  const {page, errors} = await openPage(t);
  await page.click('#sample');
  await page.waitForFunction(() => window.kdjPage.running());
  assert.equal(await status(page), 'Editing SAMPLE16.FNT.');
  await page.keyboard.press('Escape');
  await page.keyboard.press('y');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await status(page), 'SAMPLE16.FNT: the program has ended (exit code 0).');
  assert.deepEqual(errors, []);
});

test('opened as a file, the page says it must be served, and how', async (t) => {
  const {page} = await openPage(t, {url: pathToFileURL(path.join(webDir, 'index.html')).href, ready: false});
  await page.waitForFunction(() => /must be served/.test(document.getElementById('status').textContent),
    {timeout: WAIT_MS});
  assert.match(await status(page), /make serve-web/);
});

test('a missing kdj.wasm is named', async (t) => {
  const root = tempDir();
  t.after(() => fs.rmSync(root, {recursive: true, force: true}));
  fs.cpSync(webDir, root, {recursive: true});
  for (const f of fs.readdirSync(root)) if (f.startsWith('kdj.wasm')) fs.rmSync(path.join(root, f));
  const {page} = await openPage(t, {root, ready: false});
  await page.waitForFunction(() => /kdj\.wasm/.test(document.getElementById('status').textContent),
    {timeout: WAIT_MS});
  assert.match(await status(page), /^The page's file kdj\.wasm is missing \(the server answered 404\)/);
});
