// Help for people: the key guide in English over the page, word for word what
// docs/keys.md says, and a first visit greeted with what the program is and what to do.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {chooseFont, copyFont, openPage, sourceDir, tempDir} from './harness.mjs';

// The text of a line of Markdown as a reader sees it.
const plain = (s) => s.replace(/`/g, '').replace(/\[([^\]]+)\]\([^)]+\)/g, '$1')
  .replace(/\*\*/g, '').replace(/\s+/g, ' ').trim();

test('the help is the key guide: every heading, every table cell, every line of text', async (t) => {
  const {page, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  await chooseFont(page, copyFont('shnmk16.fnt', own, 'SHNMK16.FNT'));
  await page.click('#help-button');
  await page.waitForSelector('#help[open] h2');
  const shown = await page.$eval('#help-text', (e) => e.textContent.replace(/\s+/g, ' '));
  const guide = fs.readFileSync(path.join(sourceDir, 'docs', 'keys.md'), 'utf8').split('\n');
  let checked = 0;
  for (const line of guide) {
    if (!line.trim() || /^\|[-| ]+\|$/.test(line)) continue;
    const parts = line.startsWith('|') ? line.slice(1, -1).split('|') : [line.replace(/^(#+|-|\d+\.) /, '')];
    for (const part of parts) {
      const text = plain(part);
      if (!text) continue;
      assert.ok(shown.includes(text), `the help lacks: ${text}`);
      ++checked;
    }
  }
  assert.ok(checked > 200, `${checked} pieces checked`);
  // Esc closes it and the keyboard goes back to the editor.
  await page.keyboard.press('Escape');
  await page.waitForSelector('#help:not([open])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
  assert.equal(await page.evaluate(() => window.kdjPage.running()), true, 'the Esc went to the help');
  assert.deepEqual(errors, []);
});

test('a first visit says what the program is and what to do; then it is gone', async (t) => {
  const {page, errors} = await openPage(t);
  const line = await page.$('#first-visit');
  assert.equal(await line.evaluate((e) => e.hidden), false);
  assert.match(await line.evaluate((e) => e.textContent), /edits FONTX2 bitmap fonts.*Open a font file/s);
  await page.click('#first-visit-done');
  await page.reload({waitUntil: 'load'});
  await page.waitForSelector('body.ready');
  assert.equal(await page.$eval('#first-visit', (e) => e.hidden), true);
  assert.deepEqual(errors, []);
});

test('the help says how the page saves and drives the editor, links the replay guide, and fits a phone', async (t) => {
  const {page, errors} = await openPage(t, {width: 390, height: 844, scale: 3, touch: true, mobile: true});
  await page.click('#help-button');
  await page.waitForSelector('#help[open] #help-text h2');
  const text = await page.$eval('#help-page', (e) => e.textContent.replace(/\s+/g, ' '));
  for (const said of [/offered for download .* kept in this browser until it is downloaded/, /F6 takes it out/,
    /the key bar under the screen/, /a pen or a finger on the magnifier is the pen/]) assert.match(text, said);
  const guide = await page.$eval('#help-page a', (a) => a.href);
  assert.equal(await page.evaluate(async (u) => (await fetch(u)).status, guide), 200, 'the replay guide is served');
  const fit = await page.$eval('#help', (d) => {
    const r = d.getBoundingClientRect();
    return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, scrolls: d.scrollHeight > d.clientHeight,
      overflow: getComputedStyle(d).overflowY, wide: d.scrollWidth > d.clientWidth + 1};
  });
  assert.ok(fit.left >= 0 && fit.right <= 390 && fit.top >= 0 && fit.bottom <= 844, `in the window: ${JSON.stringify(fit)}`);
  assert.ok(fit.scrolls && fit.overflow === 'auto' && !fit.wide, `scrolls down, not across: ${JSON.stringify(fit)}`);
  assert.deepEqual(errors, []);
});
