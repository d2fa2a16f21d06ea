// Messages for people: what a file is before the program refuses it, how the program ended,
// a page opened as a file, and a missing part of the page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';
import {test} from 'node:test';

import {WAIT_MS, openPage, press, settled, tempDir, webDir} from './harness.mjs';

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

// Files made in the page (50 MB would not pass through the test's channel): a kind's bytes.
function make(kind) {
  let seed = 12345;
  const random = (n) => {
    const b = new Uint8Array(n);
    for (let i = 0; i < n; ++i) {
      seed = (seed * 1103515245 + 12345) >>> 0;
      b[i] = seed >>> 24;
    }
    return b;
  };
  const ascii = (b, at, text) => b.set([...text].map((c) => c.charCodeAt(0)), at);
  if (kind === 'random') return random(50 * 1024 * 1024);
  if (kind === 'header') {
    // A double-byte FONTX2 header, and random bytes after it.
    const b = random(50 * 1024 * 1024);
    ascii(b, 0, 'FONTX2RANDOM  ');
    b.set([16, 16, 1], 14);
    return b;
  }
  // 16 x 16, a block a code from 8140h: 257 blocks with the count byte 1 (wrapped), or one
  // block whose glyph data is cut short.
  const blocks = kind === 'wrapped' ? 257 : 1;
  const codes = kind === 'wrapped' ? 1 : 63;
  const b = new Uint8Array(18 + 4 * blocks + blocks * codes * 32 - (kind === 'short' ? 40 : 0));
  ascii(b, 0, 'FONTX2READONLY');
  b.set([16, 16, 1, blocks & 255], 14);
  for (let k = 0; k < blocks; ++k) {
    const [first, last] = [0x8140 + k, 0x8140 + k + codes - 1];
    b.set([first & 255, first >> 8, last & 255, last >> 8], 18 + 4 * k);
  }
  return b;
}

test('why: a huge file, a FONTX2 header on random bytes, a font that opens read-only', async (t) => {
  const {page, errors} = await openPage(t);
  const cases = [
    {kind: 'random', refused: true,
      what: /^random\.FNT is not a FONTX2 file: it does not begin with "FONTX2", and as a headerless font of 256 glyphs 8 dots wide its 51,200 KB would make glyphs 204800 dots high, over the editor's 24: the editor refuses it as too large\./,
      ended: /Font size over/},
    {kind: 'header', refused: true,
      what: /^header\.FNT has a FONTX2 header, but block \d+ of its block table ends before it starts \([0-9A-F]{4}h to [0-9A-F]{4}h\): the editor refuses it as no FONTX2 font/,
      ended: /Not \$FONTX ver2/},
    {kind: 'wrapped',
      what: /^wrapped\.FNT opens read-only \(" Readonly Mode "\): its count byte says 1 blocks, but the file's length holds 257 \(the count wrapped past 255\)/},
    {kind: 'short',
      what: /^short\.FNT opens read-only \(" Readonly Mode "\): it is 1998 bytes, shorter than the 2038 its header/},
  ];
  for (const c of cases) {
    const from = await page.evaluate(() => window.kdjPage.said().length);
    await page.evaluate(`window.kdjPage.open('${c.kind}.FNT', (${make.toString()})('${c.kind}'))`);
    if (c.refused) {
      await page.waitForSelector('#ended:not([hidden])');
    } else {
      await page.waitForFunction(() => window.kdjPage.running());
      await settled(page);
    }
    const said = (await page.evaluate(() => window.kdjPage.said())).slice(from);
    assert.match(said[0], c.what, c.kind);
    if (c.refused) {
      // One account: the program's message, and the same reason again.
      assert.equal(said.length, 2, `${c.kind}: ${said.join(' | ')}`);
      assert.match(said[1], c.ended, c.kind);
      assert.ok(said[1].endsWith(said[0].replace(/ Starting the editor on it\.$/, '')), c.kind);
    } else {
      await press(page, 'Escape', 'y');
      await page.waitForSelector('#ended:not([hidden])');
    }
  }
  assert.deepEqual(errors, []);
});
