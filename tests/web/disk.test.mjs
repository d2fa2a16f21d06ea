// In a browser with the File System Access API, a font opened from the disk is written back
// into its own file at each write of the program, a rebuilt file goes beside it once the user
// grants the folder, and the copy kept in the browser goes once the disk holds the bytes. The
// native pickers are stood in for by files of the Origin Private File System, which have the
// same handles.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {copyFont, fontsDir, openPage, press, replay, settled, tempDir} from './harness.mjs';

const NAME = 'SHNMK16.FNT';

const pickers = () => {
  window.showOpenFilePicker = async () => [await (await navigator.storage.getDirectory()).getFileHandle('SHNMK16.FNT')];
  window.showDirectoryPicker = async () => navigator.storage.getDirectory();
};

// A file of the private file system, as base64.
const diskFile = (page, name) => page.evaluate(async (n) => {
  const file = await (await (await navigator.storage.getDirectory()).getFileHandle(n)).getFile();
  const bytes = new Uint8Array(await file.arrayBuffer());
  let text = '';
  for (const b of bytes) text += String.fromCharCode(b);
  return btoa(text);
}, name).then((b) => Buffer.from(b, 'base64'));

const keptWorks = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const r = indexedDB.open('kdj', 1);
  r.onsuccess = () => {
    const all = r.result.transaction('work').objectStore('work').getAll();
    all.onsuccess = () => {
      resolve(all.result.length);
      r.result.close();
    };
  };
  r.onerror = () => reject(r.error);
}));

test('a font opened from the disk is written back into its file, its rebuild beside it', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  copyFont('shnmk16.fnt', dir, NAME);
  const down8 = Array(8).fill('ArrowDown');
  assert.equal(replay(dir, 'key Enter\nhold shift\nwait\nrelease shift\nwait\nkey Esc\nkey c\nkey y\n' +
    `key F3\ntext EA7E\nkey Enter\nkey ^Q ^P\n${down8.map(() => 'key Down\n').join('')}key Space\nkey S-Enter\n`, NAME), 3);
  const saved = fs.readFileSync(path.join(dir, NAME));
  const rebuilt = fs.readFileSync(path.join(dir, 'SHNMK16.NEW'));

  const {page, errors} = await openPage(t, {before: (p) => p.evaluateOnNewDocument(pickers)});
  await page.evaluate(async (b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const file = await (await navigator.storage.getDirectory()).getFileHandle('SHNMK16.FNT', {create: true});
    const out = await file.createWritable();
    await out.write(bytes);
    await out.close();
  }, fs.readFileSync(path.join(fontsDir, 'shnmk16.fnt')).toString('base64'));
  await page.click('label.button');
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  assert.match(await page.$eval('#status', (e) => e.textContent), /Each write goes back into SHNMK16\.FNT on your disk\.$/);
  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  await page.keyboard.up('Shift');
  await settled(page);
  await press(page, 'Escape', 'c', 'y');
  await page.evaluate(() => window.kdjPage.diskWritten());
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Wrote SHNMK16\.FNT \(.*\) into its file on your disk\.$/);
  assert.deepEqual(await diskFile(page, NAME), saved, 'the font on the disk');
  await page.evaluate(() => window.kdjPage.stored());
  assert.equal(await keptWorks(page), 0, 'the disk holds it: the browser keeps no copy');

  await press(page, 'F3');
  await page.keyboard.type('EA7E');
  await settled(page);
  await press(page, 'Enter', 'Control+q', 'Control+p', ...down8, ' ', 'Shift+Enter');
  assert.match(await page.$eval('#status', (e) => e.textContent), /^Wrote SHNMK16\.NEW .*write it beside SHNMK16\.FNT on your disk/);
  await page.evaluate(() => window.kdjPage.stored());
  assert.equal(await keptWorks(page), 1, 'kept until the disk holds it');
  const button = await page.waitForSelector('#latest button');
  assert.equal(await button.evaluate((b) => b.textContent), 'Write SHNMK16.NEW beside SHNMK16.FNT…');
  await button.click();
  await page.waitForFunction(() => !document.querySelector('#latest button'));
  await page.evaluate(() => window.kdjPage.diskWritten());
  assert.deepEqual(await diskFile(page, 'SHNMK16.NEW'), rebuilt, 'the rebuilt font beside it');
  assert.deepEqual(await diskFile(page, NAME), saved);
  await page.evaluate(() => window.kdjPage.stored());
  assert.equal(await keptWorks(page), 0);
  assert.deepEqual(errors, []);
});
