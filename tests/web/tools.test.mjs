// kdj-font in the page, for the open font: the check report as kdj-font prints it, the BDF and
// C exports with kdj-font's bytes, the PNG sheet with kdj-font's image and texts (its own
// compression), a preview of text in the font as last saved, and a new font made from a code
// space of kdj-font new and opened at once.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';

import {
  buildDir, copyFont, decodePng, downloaded, fontsDir, openPage, openWithFont, press, settled,
  tempDir, webDir,
} from './harness.mjs';

const kdjFont = (dir, ...args) => spawnSync(path.join(buildDir, 'kdj-font'), args, {cwd: dir});

test('Check shows kdj-font check\'s report; the exports are kdj-font\'s bytes', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  // A font with a fault (data past its glyphs) and a sound one.
  for (const [font, as, exports] of [['shnmk16.fnt', 'SHNMK16.FNT', ['bdf']], ['ILGH16XB.FNT', 'ILGH16XB.FNT', ['bdf', 'h']]]) {
    copyFont(font, dir, as);
    // The page's check has no driver fonts to weigh a missing block's glyphs against: kdj-font
    // given none of the size gives the same report.
    const report = spawnSync(path.join(buildDir, 'kdj-font'), ['check', as], {
      cwd: dir, env: {...process.env, KDJ_FONTS: path.join(webDir, 'fonts', 'S0816.FNT')},
    }).stdout.toString();
    const {page, downloads, errors} = await openWithFont(t, font, as);
    await page.click('#check');
    await page.waitForSelector('#report:not([hidden])');
    assert.equal(await page.$eval('#report', (e) => e.textContent), report, `${as}: the report`);
    const base = as.replace(/\.FNT$/, '');
    for (const ext of exports) {
      const out = `${base}.${ext}`;
      const r = kdjFont(dir, 'export', as, '-o', out, '--force');
      assert.ok(fs.existsSync(path.join(dir, out)), `kdj-font export ${out}: ${r.stderr}`);
      await page.click(ext === 'h' ? '#export-c' : '#export-bdf');
      assert.deepEqual(await downloaded(downloads, out), fs.readFileSync(path.join(dir, out)), out);
    }
    assert.deepEqual(errors, []);
  }
});

test('the PNG sheet is kdj-font export\'s image and texts, and converts back into the font', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  // kdj-font draws labels with the system driver's 8 x 16 glyphs; given the page's own, the same.
  const env = {...process.env, KDJ_FONTS: path.join(webDir, 'fonts', 'S0816.FNT')};
  // Single-byte, the JIS grid of a font with a fault, Unicode rows; scale, labels and invert.
  const cases = [
    ['ILGH16XB.FNT', [[1, false, false], [3, true, true]]],
    ['shnmk16.fnt', [[1, true, false]]],
    ['MDA_9x14.fnt', [[2, false, true]]],
    ['ILGZ16XB.FNT', [[2, false, false]]],
  ];
  for (const [font, options] of cases) {
    copyFont(font, dir);
    const {page, downloads, errors} = await openWithFont(t, font, font);
    const out = `${font.replace(/\.[^.]*$/, '')}.png`;
    for (const [scale, labels, invert] of options) {
      const what = `${font} at ${scale}${labels ? ', labels' : ''}${invert ? ', inverted' : ''}`;
      const args = ['export', font, '-o', 'want.png', '--force', '--scale', String(scale)];
      if (labels) args.push('--labels');
      if (invert) args.push('--invert');
      const r = spawnSync(path.join(buildDir, 'kdj-font'), args, {cwd: dir, env});
      assert.equal(r.status, 0, `kdj-font ${args.join(' ')}: ${r.stderr}`);
      await page.$eval('#sheet-scale', (e, v) => { e.value = v; }, String(scale));
      await page.$eval('#sheet-labels', (e, v) => { e.checked = v; }, labels);
      await page.$eval('#sheet-invert', (e, v) => { e.checked = v; }, invert);
      await page.click('#export-png');
      const got = await downloaded(downloads, out);
      fs.rmSync(path.join(downloads, out));
      const [mine, want] = [decodePng(got, `the page's ${what}`), decodePng(fs.readFileSync(path.join(dir, 'want.png')), what)];
      assert.deepEqual(mine.chunks, ['IHDR', 'tEXt', 'tEXt', 'IDAT', 'IEND'], what);
      assert.deepEqual(mine.chunks, want.chunks, what);
      assert.deepEqual(mine.header, want.header, `${what}: the header`);
      assert.equal(mine.header.depth, 1);
      assert.deepEqual(mine.texts, want.texts, `${what}: the texts`);
      assert.ok(mine.pixels.equals(want.pixels), `${what}: the pixels`);
      assert.match(await page.$eval('#status', (e) => e.textContent),
        new RegExp(`^Exported ${font.replace('.', '\\.')} as ${out.replace('.', '\\.')}: a ${mine.header.width} x ${mine.header.height} PNG sheet, \\d+ glyphs\\.`));
      // A sound font's sheet without labels reads back into the very file.
      if (!labels && !invert && font !== 'shnmk16.fnt') {
        fs.writeFileSync(path.join(dir, 'page.png'), got);
        const back = kdjFont(dir, 'convert', 'page.png', '-o', 'BACK.FNT', '--force');
        assert.equal(back.status, 0, `convert ${what}: ${back.stderr}`);
        assert.deepEqual(fs.readFileSync(path.join(dir, 'BACK.FNT')), fs.readFileSync(path.join(fontsDir, font)), `${what}: converted back`);
      }
    }
    assert.deepEqual(errors, []);
  }
});

test('a C header of a font with faults, and a sheet too large, are refused as kdj-font refuses them', async (t) => {
  const {page, downloads, errors} = await openWithFont(t, 'shnmk16.fnt', 'SHNMK16.FNT');
  await page.click('#export-c');
  await page.waitForFunction(() => /has faults/.test(document.getElementById('status').textContent));
  // It offers the page's Repair.
  assert.match(await page.$eval('#status', (e) => e.textContent), /Repair makes a sound copy/);
  await page.$eval('#sheet-scale', (e) => { e.value = '64'; });
  await page.click('#export-png');
  await page.waitForFunction(() => /sheet would be too large/.test(document.getElementById('status').textContent));
  assert.equal(await page.$eval('#status', (e) => e.textContent),
    'SHNMK16.FNT: the sheet would be too large; use a smaller scale');
  assert.deepEqual(fs.readdirSync(downloads), []);
  assert.deepEqual(errors, []);
});

// Repair is kdj-font repair's, without driver fonts as the page's check is: the repaired file's
// bytes and what kdj-font says of it, its refusal, and a sound font left as it is.
test('Repair downloads kdj-font repair\'s file, says what it says, and its reason where it refuses', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const env = {...process.env, KDJ_FONTS: path.join(webDir, 'fonts', 'S0816.FNT')};
  // Overlapping blocks; a missing block the evidence places; a missing block it cannot; sound.
  for (const font of ['font7x14.fnt', 'unscii-8.fnt', 'shnmk16.fnt', 'ILGH16XB.FNT']) {
    copyFont(font, dir);
    const out = font.replace(/\.([^.]*)$/, '-repaired.$1');
    const r = spawnSync(path.join(buildDir, 'kdj-font'), ['repair', font, '-o', out, '--force'], {cwd: dir, env});
    const {page, downloads, errors} = await openWithFont(t, font, font);
    await page.click('#repair');
    await page.waitForSelector('#report:not([hidden])');
    const report = await page.$eval('#report', (e) => e.textContent);
    if (fs.existsSync(path.join(dir, out))) {
      assert.equal(r.status, 0, `${font}: ${r.stderr}`);
      assert.equal(report, r.stdout.toString(), `${font}: the report`);
      assert.deepEqual(await downloaded(downloads, out), fs.readFileSync(path.join(dir, out)), out);
      assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(`^Repaired ${font.replace('.', '\\.')} as `));
    } else if (r.status === 0) {
      assert.equal(report, r.stdout.toString(), `${font}: nothing to repair`);
      assert.deepEqual(fs.readdirSync(downloads), []);
    } else {
      assert.equal(r.status, 2, font);
      const why = r.stderr.toString().replace(/^kdj-font: /, '');
      assert.match(why, /cannot be repaired: /);
      assert.equal(report, why, `${font}: the reason`);
      assert.equal(await page.$eval('#status', (e) => e.textContent), why.trim());
      assert.deepEqual(fs.readdirSync(downloads), []);
    }
    assert.deepEqual(errors, []);
  }
});

// The lit dots of a preview canvas, one a dot of the font (the canvas at `scale`).
const previewDots = (page, id, scale) => page.$eval(id, (c, s) => {
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const rows = [];
  for (let y = 0; y < c.height / s; ++y) {
    let row = '';
    for (let x = 0; x < c.width / s; ++x) row += d[((y * s) * c.width + x * s) * 4] > 0xc0 ? '#' : '.';
    rows.push(row);
  }
  return rows;
}, scale);

// The glyph of a Shift-JIS code in a FONTX2 file, as rows of # and .
function glyphRows(bytes, code) {
  const [w, h] = [bytes[14], bytes[15]];
  const size = Math.ceil(w / 8) * h;
  let at = 18 + 4 * bytes[17];
  for (let b = 0; b < bytes[17]; ++b) {
    const first = bytes.readUInt16LE(18 + 4 * b);
    const last = bytes.readUInt16LE(20 + 4 * b);
    if (code >= first && code <= last) {
      const g = bytes.subarray(at + (code - first) * size, at + (code - first + 1) * size);
      const rows = [];
      for (let y = 0; y < h; ++y) {
        let row = '';
        for (let x = 0; x < w; ++x) row += g[y * Math.ceil(w / 8) + (x >> 3)] & (0x80 >> (x & 7)) ? '#' : '.';
        rows.push(row);
      }
      return rows;
    }
    at += (last - first + 1) * size;
  }
  return null;
}

test('the preview draws the text in the font at 1x and 2x, lists what it lacks, and follows a save', async (t) => {
  const font = fs.readFileSync(path.join(fontsDir, 'shnmk16.fnt'));
  const {page, errors} = await openWithFont(t, 'shnmk16.fnt', 'SHNMK16.FNT');
  const text = '\u3000亜A①';
  await page.$eval('#preview-text', (e, v) => {
    e.value = v;
    e.dispatchEvent(new Event('input'));
  }, text);
  await page.waitForFunction(() => /Not in the font/.test(document.getElementById('preview-missing').textContent));
  assert.equal(await page.$eval('#preview-missing', (e) => e.textContent), 'Not in the font (empty boxes): A ①');
  const cut = (rows, k) => rows.map((r) => r.slice(16 * k, 16 * k + 16));
  for (const [id, scale] of [['#preview-1', 1], ['#preview-2', 2]]) {
    const rows = await previewDots(page, id, scale);
    assert.equal(rows.length, 16);
    assert.deepEqual(cut(rows, 1), glyphRows(font, 0x889f), `${id}: 亜`);
    assert.deepEqual(cut(rows, 0), glyphRows(font, 0x8140), `${id}: the ideographic space`);
  }
  // Dot (1, 1) of the first glyph (8140h) drawn and saved: the preview shows it.
  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  await page.keyboard.up('Shift');
  await settled(page);
  await press(page, 'Escape', 'c', 'y');
  await page.waitForFunction(() => {
    const c = document.getElementById('preview-1');
    return c.getContext('2d').getImageData(0, 0, 1, 1).data[0] > 0xc0;
  });
  assert.deepEqual(errors, []);
});

// kdj-font render's PNG as rows of # (a lit dot) and .
function renderedRows(dir, font, text) {
  const r = kdjFont(dir, 'render', font, text, '-o', 'rendered.png', '--force');
  assert.equal(r.status, 1, `kdj-font render: ${r.stderr}`);  // each font lacks a character
  const {header, pixels, stride} = decodePng(fs.readFileSync(path.join(dir, 'rendered.png')));
  const rows = [];
  for (let y = 0; y < header.height; ++y) {
    let row = '';
    for (let x = 0; x < header.width; ++x) row += (pixels[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1 ? '.' : '#';
    rows.push(row);
  }
  return rows;
}

test('the preview draws the text as kdj-font render does, in a font coded in Unicode too', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  for (const [font, text, missing] of [['MDA_9x14.fnt', 'Aé☺ ①', '①'], ['shnmk16.fnt', '亜A①', 'A ①']]) {
    copyFont(font, dir);
    const want = renderedRows(dir, font, text);
    const {page, errors} = await openWithFont(t, font, font);
    await page.$eval('#preview-text', (e, v) => {
      e.value = v;
      e.dispatchEvent(new Event('input'));
    }, text);
    // The preview of the text first shown on opening may still be there: wait for this text's.
    const line = `Not in the font (empty boxes): ${missing}`;
    await page.waitForFunction((l) => document.getElementById('preview-missing').textContent === l, {}, line)
      .catch(() => {});
    assert.equal(await page.$eval('#preview-missing', (e) => e.textContent), line);
    for (const [id, scale] of [['#preview-1', 1], ['#preview-2', 2]])
      assert.deepEqual(await previewDots(page, id, scale), want, `${font} ${id}`);
    assert.deepEqual(errors, []);
  }
});

test('a new font: size and code space as kdj-font new has them, opened at once', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await openPage(t);
  for (const [width, height, codes, glyphs] of [[16, 16, 'level1', 'driver'], [12, 12, 'nonkanji', 'blank'], [8, 16, 'jisx0201', 'driver']]) {
    const made = `MADE${width}.FNT`;
    assert.equal(kdjFont(dir, 'new', '--size', `${width}x${height}`, '--codes', codes, '-o', made, '--force').status, 0);
    const want = fs.readFileSync(path.join(dir, made));
    await page.$eval('#new-width', (e, v) => { e.value = v; }, String(width));
    await page.$eval('#new-height', (e, v) => { e.value = v; }, String(height));
    await page.select('#new-codes', codes);
    await page.select('#new-glyphs', glyphs);
    await page.$eval('#new-name', (e, v) => { e.value = v; }, `MADE${width}`);
    await page.click('#new-font button[type=submit]');
    await page.waitForFunction(() => window.kdjPage.running());
    await settled(page);
    assert.match(await page.$eval('#status', (e) => e.textContent), new RegExp(`^Made MADE${width}\\.FNT: ${width} x ${height} dots, codes ${codes}\\.`));
    // The file the editor was started on.
    const bytes = Buffer.from(await page.evaluate((n) => Array.from(window.kdjPage.runFile(n)), made));
    const doubleByte = codes !== 'jisx0201';
    // Size, code type and block table as kdj-font new makes them.
    const table = doubleByte ? 18 + 4 * want[17] : 17;
    assert.deepEqual(bytes.subarray(14, table), want.subarray(14, table), `${made}: the blocks`);
    assert.equal(bytes.length, want.length, made);
    const data = bytes.subarray(table);
    if (glyphs === 'blank') assert.ok(data.every((b) => b === 0), `${made}: blank`);
    else assert.ok(data.some((b) => b !== 0), `${made}: drawn`);
    await press(page, 'Escape', 'y');
    await page.waitForSelector('#ended:not([hidden])');
  }
  assert.deepEqual(errors, []);
});

test('a new font is offered for download at once, and made while a font is open it ends that one when asked', async (t) => {
  const {page, downloads, errors} = await openPage(t);
  const make = async (name) => {
    await page.$eval('#new-name', (e, v) => { e.value = v; }, name);
    await page.select('#new-codes', 'ascii');
    await page.$eval('#new-width', (e) => { e.value = '8'; });
    await page.$eval('#new-height', (e) => { e.value = '16'; });
    await page.click('#new-font button[type=submit]');
  };
  await make('FIRST');
  const link = await page.waitForSelector('#latest a.download[download="FIRST.FNT"]');
  await page.waitForFunction(() => window.kdjPage.running());
  await settled(page);
  const made = Buffer.from(await page.evaluate(() => Array.from(window.kdjPage.runFile('FIRST.FNT'))));
  await link.click();
  assert.deepEqual(await downloaded(downloads, 'FIRST.FNT'), made, 'downloaded before any glyph is saved');
  // A glyph saved in FIRST.FNT, then a second font asked for: declined, FIRST.FNT stays open.
  await press(page, 'Enter');
  await page.keyboard.down('Shift');
  await settled(page);
  await page.keyboard.up('Shift');
  await settled(page);
  await press(page, 'Escape', 'c', 'y');
  const saved = Buffer.from(await page.evaluate(() => Array.from(window.kdjPage.fileBytes('FIRST.FNT'))));
  assert.notDeepEqual(saved, made);
  for (const accept of [false, true]) {
    const question = new Promise((resolve) => page.once('dialog', async (d) => {
      resolve(d.message());
      await (accept ? d.accept() : d.dismiss());
    }));
    await make('SECOND');
    assert.match(await question, /^FIRST\.FNT is open in the editor\. End it .* and open SECOND\.FNT\?$/);
    if (!accept) {
      await page.waitForFunction(() => /was not made/.test(document.getElementById('status').textContent));
      assert.equal(await page.evaluate(() => window.kdjPage.runFiles().join()), 'FIRST.FNT');
    }
  }
  await page.waitForFunction(() => /^Made SECOND\.FNT/.test(document.getElementById('status').textContent));
  await settled(page);
  assert.equal(await page.evaluate(() => window.kdjPage.running()), true);
  assert.equal(await page.evaluate(() => window.kdjPage.runFiles().join()), 'SECOND.FNT', 'the new font is edited');
  // What the first one wrote is still offered, as saved.
  assert.deepEqual(Buffer.from(await page.evaluate(() => Array.from(window.kdjPage.fileBytes('FIRST.FNT')))), saved);
  assert.ok(await page.$('#latest a.download[download="SECOND.FNT"]'));
  assert.deepEqual(errors, []);
});

test('a new ascii or latin1 font of 8 x 16 has kdj-font new\'s ISO 8859-1 glyphs, a backslash at 5Ch', async (t) => {
  const dir = tempDir();
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const {page, errors} = await openPage(t);
  for (const codes of ['ascii', 'latin1']) {
    const made = `${codes.toUpperCase()}.FNT`;
    // The system's fonts, as the page's were baked from them.
    const env = {...process.env};
    delete env.KDJ_FONTS;
    const r = spawnSync(path.join(buildDir, 'kdj-font'), ['new', '--size', '8x16', '--codes', codes, '-o', made, '--force'], {cwd: dir, env});
    assert.equal(r.status, 0, r.stderr.toString());
    const want = fs.readFileSync(path.join(dir, made));
    await page.$eval('#new-width', (e) => { e.value = '8'; });
    await page.$eval('#new-height', (e) => { e.value = '16'; });
    await page.select('#new-codes', codes);
    await page.select('#new-glyphs', 'driver');
    await page.$eval('#new-name', (e, v) => { e.value = v; }, codes.toUpperCase());
    await page.click('#new-font button[type=submit]');
    await page.waitForFunction(() => window.kdjPage.running());
    await settled(page);
    const bytes = Buffer.from(await page.evaluate((n) => Array.from(window.kdjPage.runFile(n)), made));
    assert.deepEqual(bytes.subarray(14), want.subarray(14), `${made}: kdj-font new's glyphs`);
    assert.ok(bytes.subarray(17 + 0x5c * 16, 17 + 0x5d * 16).some((b) => b !== 0), `${made}: 5Ch drawn`);
    await press(page, 'Escape', 'y');
    await page.waitForSelector('#ended:not([hidden])');
  }
  assert.deepEqual(errors, []);
});
