// What an open page costs: a program that only waits is resumed when its blinking cursor can
// change, as a PC's timer shows it, not at every read (the jump field with a character the
// driver lacks redraws at every read); the sound device rests when silent; the page comes
// precompressed and fetches driver fonts only for the font opened.
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {test} from 'node:test';
import zlib from 'node:zlib';

import {
  chooseFont, copyFont, difference, openPage, press, readPbm, replay, screen, settled, sourceDir,
  tempDir, webDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';
const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// How many times the program read the keyboard, and the canvas was drawn, in `ms` of waiting.
async function over(page, ms) {
  const count = () => page.evaluate(() => [window.kdjPage.polls(), window.kdjPage.draws()]);
  const [polls, draws] = await count();
  await pause(ms);
  const [p, d] = await count();
  return {polls: p - polls, draws: d - draws};
}

test('the jump field with ①, which the driver lacks: two drawings, one at each read', async (t) => {
  // In kdj-replay, as on a PC: every read draws the field again, and the glyph the driver
  // cannot give is the buffer's last contents, half of it inverted by the cursor's cell.
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  assert.equal(replay(dir, 'key F3\ntext ①\nshot a\nwait\nshot b\nwait\nshot c\n', NAME), 3);
  const shot = (n) => readPbm(path.join(dir, 'shots', `${n}.pbm`));
  assert.notEqual(difference(shot('a'), shot('b')), '', 'successive reads differ');
  assert.equal(difference(shot('a'), shot('c')), '', 'and alternate');

  const {page, cdp, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(page, copyFont(FONT, own, NAME));
  await press(page, 'F3');
  await cdp.send('Input.insertText', {text: '①'});
  await settled(page);
  // The page shows one of the two.
  const now = await screen(page);
  assert.ok(difference(now, shot('a')) === '' || difference(now, shot('b')) === '');
  // Waiting, the program is resumed when the blink's tick can change (every 8 ticks, 0.44 s),
  // not at every poll: a handful of reads and draws in 1.5 s, not a hundred.
  const idle = await over(page, 1500);
  assert.ok(idle.polls <= 5, `${idle.polls} reads`);
  assert.ok(idle.draws <= 5, `${idle.draws} draws`);
  assert.deepEqual(errors, []);
});

test('a waiting program is resumed at the blink\'s pace in the table and the dot editor', async (t) => {
  const {page, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(page, copyFont(FONT, own, NAME));
  const table = await over(page, 1500);
  assert.ok(table.polls <= 5, `the table: ${table.polls} reads`);
  await press(page, 'Enter');
  const editor = await over(page, 1500);
  assert.ok(editor.polls <= 5, `the dot editor: ${editor.polls} reads`);
  // Input still resumes it at once.
  await press(page, 'ArrowRight');
  assert.deepEqual(errors, []);
});

test('the tick count stays right after hours: the blink of a page open 6.7 hours', async (t) => {
  // 24,100,000 ms make 438,620 ticks (bit 3 set: the cursor reversed); counted in 32 bits,
  // milliseconds times 182 wrap past 2^32 and gave 9123 (bit 3 clear).
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  const ticks = `${'ticks 65535\n'.repeat(6)}ticks ${438620 - 6 * 65535}\n`;
  assert.equal(replay(dir, `shot early\n${ticks}wait\nshot late\n`, NAME), 3);
  const shot = (n) => readPbm(path.join(dir, 'shots', `${n}.pbm`));
  assert.notEqual(difference(shot('early'), shot('late')), '', 'the blink shows');
  const {page, errors} = await openPage(t, {
    before: (p) => p.evaluateOnNewDocument(() => {
      window.fakeNow = 0;
      performance.now = () => window.fakeNow;
    }),
  });
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(page, copyFont(FONT, own, NAME));
  assert.equal(difference(await screen(page), shot('early')), '');
  await page.evaluate(() => { window.fakeNow = 24100000; });
  // Shift pressed and let go: the program reads the keyboard again, with the clock moved on.
  await page.keyboard.down('Shift');
  await page.keyboard.up('Shift');
  await settled(page);
  assert.equal(difference(await screen(page), shot('late')), '');
  assert.deepEqual(errors, []);
});

test('the sound device rests once the beep has sounded', async (t) => {
  const {page, errors} = await openPage(t);
  await page.evaluate(() => window.kdjPage.open('X.FNT', new Uint8Array(17), 'NONE.FNT'));
  await page.waitForFunction(() => window.kdjPage.heard() > 0);
  await page.waitForFunction(() => window.kdjPage.audio() === 'suspended');
  assert.deepEqual(errors, []);
});

test('every file of the page is there gzipped and in Brotli, and is sent so', async (t) => {
  const names = [];
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (!/\.(gz|br)$/.test(e.name)) names.push(p);
    }
  };
  walk(webDir);
  assert.ok(names.some((n) => n.endsWith('kdj.wasm')) && names.some((n) => n.endsWith('D1616.FNT')));
  for (const name of names) {
    const bytes = fs.readFileSync(name);
    assert.deepEqual(zlib.gunzipSync(fs.readFileSync(`${name}.gz`)), bytes, `${name}.gz`);
    assert.deepEqual(zlib.brotliDecompressSync(fs.readFileSync(`${name}.br`)), bytes, `${name}.br`);
  }
  // The page loads from them.
  const encodings = {};
  const {page, errors} = await openPage(t, {
    before: (p) => p.on('response', (r) => {
      encodings[new URL(r.url()).pathname] = r.headers()['content-encoding'];
    }),
  });
  assert.equal(encodings['/kdj.wasm'], 'br');
  assert.equal(encodings['/main.js'], 'br');
  assert.ok(await page.evaluate(() => window.kdjPage.running() === false));
  assert.deepEqual(errors, []);
});

test('make serve-web sends the precompressed files', async (t) => {
  const port = 18000 + Math.floor(Math.random() * 2000);
  const server = spawn('python3', [path.join(sourceDir, 'tools', 'serve_web.py'), webDir, String(port)],
    {stdio: 'ignore'});
  t.after(() => server.kill());
  const get = (file, encoding, more = {}) => new Promise((resolve, reject) => {
    const req = http.get({host: '127.0.0.1', port, path: `/${file}`, headers: {'Accept-Encoding': encoding, ...more}}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    });
    req.on('error', reject);
  });
  let first;
  for (let i = 0; i < 50 && !first; ++i) {
    first = await get('kdj.wasm', 'gzip, deflate, br').catch(() => null);
    if (!first) await pause(100);
  }
  assert.equal(first.headers['content-encoding'], 'br');
  assert.equal(first.headers['content-type'], 'application/wasm');
  assert.deepEqual(first.body, fs.readFileSync(path.join(webDir, 'kdj.wasm.br')));
  const gz = await get('fonts/D1616.FNT', 'gzip');
  assert.equal(gz.headers['content-encoding'], 'gzip');
  assert.deepEqual(gz.body, fs.readFileSync(path.join(webDir, 'fonts', 'D1616.FNT.gz')));
  const plain = await get('index.html', 'identity');
  assert.equal(plain.headers['content-encoding'], undefined);
  assert.deepEqual(plain.body, fs.readFileSync(path.join(webDir, 'index.html')));
  // Every file is asked for again before a copy is used; unchanged, the answer is a 304.
  for (const [file, encoding] of [['kdj.wasm', 'br'], ['index.html', 'identity'], ['main.js', 'gzip']]) {
    const r = await get(file, encoding);
    assert.equal(r.headers['cache-control'], 'no-cache', file);
    const again = await get(file, encoding, {'If-Modified-Since': r.headers['last-modified']});
    assert.equal(again.status, 304, `${file} unchanged`);
  }
});

// A 24 x 24 FONTX2 file of one code block, 889F to 88A1, with the code type byte given.
function font24(codeType) {
  const bytes = Buffer.alloc(18 + 4 + 3 * 72);
  bytes.write('FONTX2TYPE    ', 'latin1');
  bytes.set([24, 24, codeType, 1, 0x9f, 0x88, 0xa1, 0x88], 14);
  return bytes;
}

test('driver fonts are fetched only when an opened font needs them', async (t) => {
  // The font's shape is the FONTX2 library's: a code type byte that is not 0 is double-byte,
  // as the editor takes it.
  for (const [name, bytes] of [['ILGZ24XB.FNT', null], ['TYPE2.FNT', font24(2)]]) {
    const {page, requests, errors} = await openPage(t);
    const fonts = () => requests.filter((r) => /^\/fonts\/.*\.FNT$/.test(r));
    assert.deepEqual(fonts(), [], 'none before a font is opened');
    const own = tempDir();
    t.after(() => fs.rmSync(own, {recursive: true, force: true}));
    if (bytes) fs.writeFileSync(path.join(own, name), bytes);
    await chooseFont(page, bytes ? path.join(own, name) : copyFont(name, own));
    assert.deepEqual(fonts().sort(), ['/fonts/D1616.FNT', '/fonts/D2424.FNT', '/fonts/S0816.FNT'], name);
    assert.deepEqual(errors, []);
  }
});
