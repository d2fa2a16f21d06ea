// What the web page tests share: a static server for build/web on a random local port,
// headless Chromium from PATH with a fresh profile, the page opened and ready, and kdj-replay
// runs of the same scripts to compare with.
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, '../..');
export const buildDir = process.env.KDJ_BUILD_DIR || path.join(sourceDir, 'build');
export const webDir = process.env.KDJ_WEB_DIR || path.join(buildDir, 'web');
export const fontsDir = path.join(sourceDir, 'tests', 'fixtures');
export const replayBinary = path.join(buildDir, 'kdj-replay');

// Every wait is bounded.
export const WAIT_MS = 15000;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
};

// Serves FILE.br or FILE.gz in place of FILE where the browser takes them, as make serve-web
// does; `requests` lists the paths asked for.
export function startServer(root = webDir) {
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    requests.push(url.pathname);
    const file = path.join(root, decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream'};
    let sent = file;
    const accepted = req.headers['accept-encoding'] || '';
    for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepted.includes(encoding) && fs.existsSync(file + suffix)) {
        sent = file + suffix;
        headers['Content-Encoding'] = encoding;
        headers.Vary = 'Accept-Encoding';
        break;
      }
    }
    res.writeHead(200, headers);
    if (req.method === 'HEAD') res.end();
    else fs.createReadStream(sent).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({server, requests, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

// make serve-web's server (tools/serve_web.py) on a free port, ended with the test; resolves
// with its URL once it says it serves.
export function serveWeb(t) {
  const server = spawn('python3', [path.join(sourceDir, 'tools', 'serve_web.py'), webDir, '0'],
    {stdio: ['ignore', 'pipe', 'ignore']});
  t.after(() => server.kill());
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('serve_web.py did not start')), WAIT_MS);
    readline.createInterface({input: server.stdout}).on('line', (line) => {
      const m = /on (http:\S+)$/.exec(line);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    server.on('exit', (code) => reject(new Error(`serve_web.py ended: ${code}`)));
  });
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH');
}

export function tempDir(prefix = 'kdj-web-') {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A fresh browser (own profile) and the page, ready for a font. options.scale: the device
// pixel ratio; width, height: the window (1400 x 1000); touch, mobile: a touch screen, a
// phone; root: the folder served (build/web); url: the page opened instead of the server's;
// ready: false not to wait for the page to be ready; before: called with the page before it
// loads; options.clock: true to let the program's timer run (it stands still, as in
// kdj-replay, otherwise).
export async function openPage(t, options = {}) {
  const {server, url, requests} = await startServer(options.root);
  const profile = tempDir('kdj-chromium-');
  const downloads = tempDir('kdj-downloads-');
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--autoplay-policy=no-user-gesture-required', `--user-data-dir=${profile}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args,
    userDataDir: profile,
    protocolTimeout: WAIT_MS * 2,
  });
  t.after(async () => {
    await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
    fs.rmSync(downloads, {recursive: true, force: true});
  });
  const page = await browser.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.setViewport({
    width: options.width || 1400, height: options.height || 1000,
    deviceScaleFactor: options.scale || 1, hasTouch: !!options.touch, isMobile: !!options.mobile,
  });
  if (options.clock !== true) {
    await page.evaluateOnNewDocument(() => {
      performance.now = () => 0;
    });
  }
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e));
  if (process.env.KDJ_WEB_DEBUG) page.on('console', (m) => console.log('page:', m.text()));
  if (process.env.KDJ_WEB_DEBUG) page.on('pageerror', (e) => console.log('page error:', e));
  if (options.before) await options.before(page);
  await page.goto(options.url || url, {waitUntil: 'load'});
  if (options.ready !== false) await page.waitForSelector('body.ready');
  return {browser, page, cdp, downloads, errors, url, requests};
}

// Opens a font through the file chooser.
export async function chooseFont(page, file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
}

// The page opened (as openPage opens it) on a copy of the fixture `font`, named `as`, in a
// folder of its own (`own`) that goes with the test.
export async function openWithFont(t, font, as, options = {}) {
  const opened = await openPage(t, options);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(opened.page, copyFont(font, own, as));
  return {...opened, own};
}

// Waits until the program has taken every key and waits for more.
export async function settled(page) {
  await page.waitForFunction(() => window.kdjPage.idle(), {polling: 'raf'});
}

// Types keys named as puppeteer names them; a name "Shift+X" holds Shift for X.
export async function press(page, ...names) {
  for (const name of names) {
    const parts = name.split('+');
    const key = parts.pop();
    for (const m of parts) await page.keyboard.down(m);
    await page.keyboard.press(key);
    for (const m of parts.reverse()) await page.keyboard.up(m);
    await settled(page);
  }
}

// Types keys with Shift held down around them, as a pen held down in the dot editor.
export async function pressShifted(page, ...names) {
  await page.keyboard.down('Shift');
  await settled(page);
  for (const name of names) await press(page, name);
  await page.keyboard.up('Shift');
  await settled(page);
}

// The screen the page shows: 640 x 400 bytes, 1 a lit dot.
export async function screen(page) {
  const dots = await page.evaluate(() => Array.from(window.kdjPage.screen()));
  return Uint8Array.from(dots);
}

// A binary PBM file (P4, 640 x 400) as 640 x 400 bytes.
export function readPbm(file) {
  const bytes = fs.readFileSync(file);
  let at = 0;
  const fields = [];
  while (fields.length < 3) {
    while (/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    let start = at;
    while (!/\s/.test(String.fromCharCode(bytes[at]))) ++at;
    fields.push(bytes.subarray(start, at).toString());
  }
  ++at;
  const [magic, width, height] = [fields[0], Number(fields[1]), Number(fields[2])];
  if (magic !== 'P4') throw new Error(`${file}: not a binary PBM`);
  const stride = Math.ceil(width / 8);
  const dots = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      dots[y * width + x] = (bytes[at + y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
  return dots;
}

// A PNG file decoded (not interlaced): its chunks in order (a run of IDAT as one), each CRC
// checked; the header's fields; the texts; and the pixel rows with their filters undone.
export function decodePng(image, what = 'the image') {
  const fail = (why) => {
    throw new Error(`${what}: ${why}`);
  };
  const bytes = Buffer.from(image.buffer, image.byteOffset, image.length);
  if (!bytes.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]))) fail('not a PNG');
  const chunks = [];
  const texts = [];
  const data = [];
  let header;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (bytes.readUInt32BE(at + 8 + length) !== zlib.crc32(bytes.subarray(at + 4, at + 8 + length))) fail(`${type}'s CRC`);
    if (type !== 'IDAT' || chunks.at(-1) !== 'IDAT') chunks.push(type);
    if (type === 'IHDR') {
      header = {width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9],
        compression: body[10], filter: body[11], interlace: body[12]};
    }
    if (type === 'tEXt') {
      const zero = body.indexOf(0);
      texts.push([body.toString('latin1', 0, zero), body.toString('latin1', zero + 1)]);
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  if (header.interlace) fail('interlaced');
  const raw = zlib.inflateSync(Buffer.concat(data));
  const channels = {0: 1, 2: 3, 4: 2, 6: 4}[header.colour];
  const stride = Math.ceil(header.width * channels * header.depth / 8);
  if (raw.length !== (stride + 1) * header.height) fail('the image data\'s length');
  const pixels = Buffer.alloc(stride * header.height);
  const bpp = Math.max(1, channels * header.depth / 8);
  for (let y = 0; y < header.height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = pixels.subarray(y * stride, (y + 1) * stride);
    const above = y ? pixels.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
    for (let i = 0; i < stride; ++i) {
      const a = i >= bpp ? out[i - bpp] : 0;
      const b = above[i];
      const c = i >= bpp ? above[i - bpp] : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a :
        Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      out[i] = line[i] + [0, a, b, (a + b) >> 1, paeth][filter];
    }
  }
  return {chunks, header, texts, pixels, stride, channels};
}

// Runs kdj-replay in dir on a script, with variables added to the environment; returns its
// exit status.
export function replay(dir, script, commandLine, environment = {}) {
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  const r = spawnSync(replayBinary, ['--script', 'script.txt', '--shots', 'shots', '--', commandLine],
    {cwd: dir, encoding: 'utf8', timeout: WAIT_MS, env: {...process.env, ...environment}});
  return r.status;
}

// Where two screens differ, for a message: the count and the first dot.
export function difference(a, b) {
  let count = 0;
  let first = -1;
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) {
      if (first < 0) first = i;
      ++count;
    }
  }
  return count ? `${count} dots differ, the first at (${first % 640}, ${Math.floor(first / 640)})` : '';
}

// Waits for a downloaded file to be complete; returns its bytes.
export async function downloaded(dir, name) {
  const file = path.join(dir, name);
  const until = Date.now() + WAIT_MS;
  while (Date.now() < until) {
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`)) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`${name} was not downloaded`);
}

export function copyFont(name, dir, as = name) {
  const to = path.join(dir, as);
  fs.copyFileSync(path.join(fontsDir, name), to);
  fs.chmodSync(to, 0o644);
  return to;
}

export {execFileSync};
