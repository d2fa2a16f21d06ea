// Nothing is lost: leaving the page asks while the program runs or a written file has not
// been downloaded; every file the program writes is kept in the browser and offered back
// after a reload; a write names its file and puts its download beside the screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  chooseFont, copyFont, downloaded, openPage, openWithFont, press, replay, settled, tempDir,
} from './harness.mjs';

const FONT = 'shnmk16.fnt';
const NAME = 'SHNMK16.FNT';
const down8 = Array(8).fill('ArrowDown');

// Dot (1, 1) drawn with Shift and saved; `times` saves, each one more dot to the right.
function saveKeys(times) {
  const keys = [];
  let script = '';
  for (let i = 0; i < times; ++i) {
    keys.push(['Enter', ...Array(i).fill('ArrowRight')]);
    script += `key Enter\n${'key Right\n'.repeat(i)}hold shift\nwait\nrelease shift\nwait\nkey Esc\nkey c\nkey y\n`;
  }
  return {keys, script};
}

// Reloads the page and waits until it has offered (or found nothing to offer of) the work
// kept from earlier visits.
async function reloaded(page) {
  await page.reload({waitUntil: 'load'});
  await page.waitForSelector('body.ready');
  await page.waitForSelector('body.kept-offered');
}

async function save(page, keys) {
  for (const run of keys) {
    await press(page, ...run);
    await page.keyboard.down('Shift');
    await settled(page);
    await page.keyboard.up('Shift');
    await settled(page);
    await press(page, 'Escape', 'c', 'y');
  }
}

// The kind of the dialog the page opens next, or 'none' after a bounded wait.
function asked(page) {
  return new Promise((resolve) => {
    const none = setTimeout(() => resolve('none'), 3000);
    page.once('dialog', async (d) => {
      clearTimeout(none);
      resolve(d.type());
      await d.dismiss();
    });
  });
}

test('leaving asks while the program runs, even with nothing written yet', async (t) => {
  const {page, errors} = await openWithFont(t, FONT, NAME);
  const question = asked(page);
  await page.evaluate(() => setTimeout(() => location.reload()));
  assert.equal(await question, 'beforeunload');
  assert.equal(await page.evaluate(() => window.kdjPage.running()), true, 'still on the page');
  assert.deepEqual(errors, []);
});

test('the work is kept in the browser and a reload offers it back: restore or discard', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  const {keys, script} = saveKeys(2);
  assert.equal(replay(dir, script, NAME), 3);
  const saved = fs.readFileSync(path.join(dir, NAME));

  const {page, downloads, errors} = await openWithFont(t, FONT, NAME);
  await save(page, keys);
  await page.evaluate(() => window.kdjPage.stored());
  // The tab goes away with the file not downloaded: the question is answered "leave".
  page.on('dialog', (d) => d.accept());
  await reloaded(page);
  const offer = await page.waitForSelector('#kept p');
  assert.match(await offer.evaluate((p) => p.textContent),
    new RegExp(`^${NAME.replace('.', '\\.')}, changed \\d+ seconds? ago: restore / discard$`));
  await (await offer.$('button')).click();  // restore
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  const link = await page.waitForSelector(`#files a[download="${NAME}"]`);
  await link.click();
  assert.deepEqual(await downloaded(downloads, NAME), saved, 'the saved font, restored');
  // Downloaded: nothing is offered after the next visit.
  await press(page, 'Escape', 'y');
  await page.waitForSelector('#ended:not([hidden])');
  await page.evaluate(() => window.kdjPage.stored());
  await reloaded(page);
  assert.equal(await page.$('#kept p'), null, 'downloaded work is not offered again');
  assert.deepEqual(errors, []);
});

test('discarded work is not offered again', async (t) => {
  const {page, errors} = await openWithFont(t, FONT, NAME);
  await save(page, saveKeys(1).keys);
  await page.evaluate(() => window.kdjPage.stored());
  page.on('dialog', (d) => d.accept());
  await reloaded(page);
  const offer = await page.waitForSelector('#kept p');
  await (await offer.$$('button'))[1].click();  // discard
  // The entry goes once the browser no longer holds the work, and the status line says so.
  await page.waitForFunction(() => !document.querySelector('#kept p'));
  assert.match(await page.$eval('#status', (s) => s.textContent), new RegExp(`^Discarded the work on ${NAME.replace('.', '\\.')}\\.$`));
  await reloaded(page);
  assert.equal(await page.$('#kept p'), null);
  assert.equal(await page.evaluate(() => window.kdjPage.running()), false);
  assert.deepEqual(errors, []);
});

test('a write names its file, its download is beside the screen, listed once with its latest bytes', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont(FONT, dir, NAME);
  const {keys, script} = saveKeys(2);
  const rebuild = 'key F3\ntext EA7E\nkey Enter\nkey ^Q ^P\n' +
    `key ${down8.map(() => 'Down').join(' ')}\nkey Space\nkey S-Enter\n`;
  assert.equal(replay(dir, script + rebuild, NAME), 3);
  const saved = fs.readFileSync(path.join(dir, NAME));
  const rebuilt = fs.readFileSync(path.join(dir, 'SHNMK16.NEW'));

  const {page, downloads, errors} = await openWithFont(t, FONT, NAME);
  await save(page, keys);
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Wrote SHNMK16\.FNT \(/);
  assert.equal(await page.$$eval('#files li', (l) => l.length), 1, 'one entry for two writes');
  const latest = await page.$(`#latest a.download[download="${NAME}"]`);
  const box = await latest.boundingBox();
  const view = page.viewport();
  assert.ok(box && box.y >= 0 && box.y + box.height <= view.height, 'in view');
  const shown = await (await page.$('#screen')).boundingBox();
  assert.ok(box.y >= shown.y + shown.height - 1 && box.y - (shown.y + shown.height) < 60,
    'right under the screen');
  await latest.click();
  assert.deepEqual(await downloaded(downloads, NAME), saved, 'the latest bytes');

  await press(page, 'F3');
  await page.keyboard.type('EA7E');
  await settled(page);
  await press(page, 'Enter', 'Control+q', 'Control+p', ...down8, ' ', 'Shift+Enter');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Wrote SHNMK16\.NEW \(/);
  const renamed = await page.waitForSelector('#latest a.download[download="SHNMK16-NEW.FNT"]');
  await renamed.click();
  assert.deepEqual(await downloaded(downloads, 'SHNMK16-NEW.FNT'), rebuilt,
    'the rebuilt font under a name display libraries take');
  assert.deepEqual(errors, []);
});

// The works kept in the browser, as stored: [{font, changed, names}].
const kept = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const r = indexedDB.open('kdj', 1);
  r.onsuccess = () => {
    const all = r.result.transaction('work').objectStore('work').getAll();
    all.onsuccess = () => {
      resolve(all.result.map((w) => ({font: w.font, changed: w.changed, names: w.files.map((f) => f.name)})));
      r.result.close();
    };
    all.onerror = () => reject(all.error);
  };
  r.onerror = () => reject(r.error);
}));

test('a restore keeps the time of the last write', async (t) => {
  const {page, errors} = await openWithFont(t, FONT, NAME);
  await save(page, saveKeys(1).keys);
  await page.evaluate(() => window.kdjPage.stored());
  const before = await kept(page);
  assert.equal(before.length, 1);
  page.on('dialog', (d) => d.accept());
  await reloaded(page);
  await (await (await page.waitForSelector('#kept p')).$('button')).click();  // restore
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  await page.evaluate(() => window.kdjPage.stored());
  assert.deepEqual(await kept(page), before);
  assert.deepEqual(errors, []);
});

test('two tabs on one font: each is told, and a third never lists or discards a live tab\'s work', async (t) => {
  const {browser, page, url, errors} = await openPage(t);
  const own = tempDir();
  t.after(() => fs.rmSync(own, {recursive: true, force: true}));
  const font = copyFont(FONT, own, NAME);
  const tab = async () => {
    const p = await browser.newPage();
    p.setDefaultTimeout(page.getDefaultTimeout());
    p.on('pageerror', (e) => errors.push(e));
    await p.goto(url, {waitUntil: 'load'});
    await p.waitForSelector('body.ready');
    await p.waitForSelector('body.kept-offered');
    return p;
  };
  await chooseFont(page, font);
  await save(page, saveKeys(1).keys);
  await page.evaluate(() => window.kdjPage.stored());
  const second = await tab();
  assert.equal(await second.$('#kept p'), null, 'the first tab\'s work is not offered');
  await chooseFont(second, font);
  const told = /^SHNMK16\.FNT is open in another tab of this page too/;
  for (const p of [page, second]) {
    await p.waitForFunction((re) => new RegExp(re).test(document.getElementById('status').textContent), {}, told.source);
  }
  await save(second, saveKeys(1).keys);
  await second.evaluate(() => window.kdjPage.stored());
  const third = await tab();
  assert.equal(await third.$('#kept p'), null, 'neither live tab\'s work is offered');
  // The first tab closed (its leaving accepted): its work is offered, the second's is not.
  page.on('dialog', (d) => d.accept());
  await page.close({runBeforeUnload: true});
  await third.reload({waitUntil: 'load'});
  await third.waitForSelector('body.kept-offered');
  assert.equal(await third.$$eval('#kept p', (ps) => ps.length), 1);
  assert.deepEqual(errors, []);
});
