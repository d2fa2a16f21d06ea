// Long cache lifetimes: make web names every file the page fetches by its contents
// (FILE?v=HASH), make serve-web lets browsers keep those for good and has them ask again for
// index.html, and a reload takes them from the browser's cache.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {chooseFont, copyFont, openPage, serveWeb, tempDir, webDir} from './harness.mjs';

// Opens a font, checks it (the tools' module) and shows the help: every kind of file fetched.
async function useEverything(page, font) {
  await chooseFont(page, font);
  await page.click('#check');
  await page.waitForSelector('#report:not([hidden])');
  await page.click('#help-button');
  await page.waitForFunction(() => !/Loading/.test(document.getElementById('help-text').textContent));
}

test('every file but the page is fetched by a URL of its contents, kept for good, and a reload takes it from the cache', async (t) => {
  const url = await serveWeb(t);
  const responses = [];
  const {page, errors} = await openPage(t, {url, before: (p) => p.on('response', (r) => responses.push(r))});
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const font = copyFont('ILGH16XB.FNT', dir);
  await useEverything(page, font);

  const ours = responses.filter((r) => r.url().startsWith(url));
  const files = new Set();
  for (const r of ours) {
    const u = new URL(r.url());
    const name = decodeURIComponent(u.pathname.slice(1)) || 'index.html';
    const cache = r.headers()['cache-control'];
    if (name === 'index.html') {
      assert.equal(cache, 'no-cache', name);
      continue;
    }
    files.add(name);
    const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(webDir, name)))
      .digest('hex').slice(0, 16);
    assert.equal(u.searchParams.get('v'), hash, `${name} by the hash of its contents`);
    assert.equal(cache, 'public, max-age=31536000, immutable', name);
  }
  for (const name of ['main.js', 'ui.js', 'kdj.js', 'kdj.wasm', 'kdj-tools.js', 'kdj-tools.wasm',
    'style.css', 'fonts/fonts.json', 'help.html']) assert.ok(files.has(name), `${name} fetched`);

  // Reloaded (leaving the running program, as the page asks first): the page is asked for
  // again, its files come from the cache.
  page.on('dialog', (d) => d.accept());
  responses.length = 0;
  await page.reload({waitUntil: 'load'});
  await page.waitForSelector('body.ready');
  await useEverything(page, font);
  const again = responses.filter((r) => r.url().startsWith(url));
  assert.ok(again.some((r) => /\/(index\.html)?$/.test(new URL(r.url()).pathname) && !r.fromCache()),
    'the page asked for again');
  assert.deepEqual(again.filter((r) => new URL(r.url()).searchParams.has('v') && !r.fromCache())
    .map((r) => r.url()), [], 'fetched again');
  assert.deepEqual(errors, []);
});
