// kdj-font's tools for the open font, in the page: the check report, a repaired copy, the
// exports (BDF, C header, PNG sheet) as downloads, a preview of text in the font, and new fonts. They run in a
// module of their own (kdj-tools.js), fetched when a tool is first used; the PNG sheet comes
// from it as pixels and texts, encoded here.
import {onebitPng} from './png.js';
import {callForResult} from './results.js';
import {$, bytesText, status, versioned} from './ui.js';

// What the preview shows until the user types: text the font's kind can hold.
const SAMPLE_TEXT = {single: 'FONTX2 font 0123 ABC abc', double: '漢字のフォント、ＦＯＮＴＸ２'};

export class Tools {
  constructor(program, current) {
    this.program = program;
    this.current = current;  // the run: its font's name and path
    this.module = null;
    this.fonts = null;
  }

  async load() {
    if (!this.module) {
      const create = (await import('./kdj-tools.js')).default;
      this.module = await create({locateFile: (file, dir) => dir + versioned(file).replace(/^\.\//, '')});
    }
    return this.module;
  }

  // The open font's name and bytes as they are now: as last written, or as opened.
  font() {
    const run = this.current();
    if (!run) return null;
    let bytes = run.bytes;
    try {
      bytes = this.program.FS.readFile(run.path);
    } catch (e) {
      // The file as it was opened.
    }
    return {name: run.name, bytes};
  }

  wire(open, fonts) {
    this.open = open;
    this.fonts = fonts;
    $('check').addEventListener('click', () => this.check());
    $('repair').addEventListener('click', () => this.repair());
    for (const [id, format, ext] of [['export-bdf', 'bdf', 'bdf'], ['export-c', 'c', 'h']]) {
      $(id).addEventListener('click', () => this.export(format, ext));
    }
    $('export-png').addEventListener('click', () => this.exportSheet());
    // Code labels are drawn with the page's 8 x 16 glyphs, as kdj-font draws them with the
    // system's.
    this.labelFont = fonts.of(false, 8, 16);
    $('sheet-labels-box').hidden = !this.labelFont;
    $('preview-text').addEventListener('input', () => {
      this.typed = true;
      this.preview();
    });
    $('new-font').addEventListener('submit', (e) => {
      e.preventDefault();
      this.makeFont();
    });
  }

  fontOpened() {
    $('tools-box').hidden = false;
    const run = this.current();
    if (!this.typed) $('preview-text').value = SAMPLE_TEXT[run.shape.double_byte ? 'double' : 'single'];
    $('report').hidden = true;
    this.preview();
  }

  fontChanged() {
    this.preview();
  }

  async check() {
    const f = this.font();
    if (!f) return;
    try {
      const report = new TextDecoder().decode(callForResult(await this.load(), '_kdj_check', [f.name], f.bytes));
      $('report').textContent = report;
      $('report').hidden = false;
    } catch (e) {
      status(`${f.name}: ${e.message}`);
    }
  }

  // kdj-font repair's sound copy, downloaded as NAME-repaired.EXT, and what kdj-font says of it
  // (or why it cannot be made) in the report.
  async repair() {
    const f = this.font();
    if (!f) return;
    const dot = f.name.lastIndexOf('.');
    const name = dot > 0 ? `${f.name.slice(0, dot)}-repaired${f.name.slice(dot)}` : `${f.name}-repaired`;
    let result;
    try {
      result = callForResult(await this.load(), '_kdj_repair', [f.name], f.bytes, [name]);
    } catch (e) {
      status(`${f.name}: ${e.message}`);
      $('report').textContent = `${f.name}: ${e.message}\n`;
      $('report').hidden = false;
      return;
    }
    const end = result.indexOf(10);
    const {report, written} = JSON.parse(new TextDecoder().decode(result.subarray(0, end)));
    $('report').textContent = report;
    $('report').hidden = false;
    if (!written) {
      status(`${f.name} is sound: nothing to repair.`);
      return;
    }
    this.offer(name, new Blob([result.subarray(end + 1)], {type: 'application/octet-stream'}), 'Repaired: ');
    status(`Repaired ${f.name} as ${name}: open it to edit it or export it.`);
  }

  // An export offered for download, and downloaded at once.
  offer(name, blob, what = 'Exported: ') {
    const a = document.createElement('a');
    a.className = 'download';
    a.download = name;
    a.href = URL.createObjectURL(blob);
    a.textContent = `${name} (${bytesText(blob.size)})`;
    $('exports').replaceChildren(what, a);
    a.click();
  }

  async export(format, ext) {
    const f = this.font();
    if (!f) return;
    const name = `${f.name.replace(/\.[^.]*$/, '')}.${ext}`;
    try {
      const bytes = callForResult(await this.load(), '_kdj_export', [f.name], f.bytes, [format]);
      this.offer(name, new Blob([bytes], {type: 'application/octet-stream'}));
      status(`Exported ${f.name} as ${name}.`);
    } catch (e) {
      status(`${f.name}: ${e.message}`);
    }
  }

  // kdj-font export's PNG sheet with the form's scale, labels and colours: its pixels and
  // texts from the tools, the PNG made here.
  async exportSheet() {
    const f = this.font();
    if (!f) return;
    const name = `${f.name.replace(/\.[^.]*$/, '')}.png`;
    try {
      const scale = Number($('sheet-scale').value);
      if (!Number.isInteger(scale) || scale < 1 || scale > 64) throw new Error('the scale is 1 to 64');
      const labels = this.labelFont && $('sheet-labels').checked ?
        await this.fonts.bytes(this.labelFont) : new Uint8Array(0);
      const invert = $('sheet-invert').checked ? 1 : 0;
      const result = callForResult(await this.load(), '_kdj_sheet', [], f.bytes, [scale, invert, labels]);
      const end = result.indexOf(10);
      const image = JSON.parse(new TextDecoder().decode(result.subarray(0, end)));
      this.offer(name, await onebitPng(image, result.subarray(end + 1)));
      status(`Exported ${f.name} as ${name}: ${image.what}.${image.notes.map((n) => ` ${n}`).join('')}`);
    } catch (e) {
      status(`${f.name}: ${e.message}`);
    }
  }

  // The text typed, drawn in the open font at 1x and 2x by kdj-font render's routine;
  // characters the font lacks are empty boxes, and listed.
  async preview() {
    const f = this.font();
    const text = $('preview-text').value;
    if (!f) return;
    let drawn;
    try {
      drawn = callForResult(await this.load(), '_kdj_preview', [f.name], f.bytes, [text]);
    } catch (e) {
      $('preview-missing').textContent = `No preview: ${e.message}.`;
      return;
    }
    // The text as kdj-font render draws it: its facts, a line feed, and the rows of dots.
    const end = drawn.indexOf(10);
    const {width, height, stride, missing} = JSON.parse(new TextDecoder().decode(drawn.subarray(0, end)));
    const dots = drawn.subarray(end + 1);
    for (const [id, scale] of [['preview-1', 1], ['preview-2', 2]]) {
      const canvas = $(id);
      canvas.width = width * scale;
      canvas.height = height * scale;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#101010';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.fillStyle = '#e8e8e8';
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          if (dots[y * stride + (x >> 3)] & (0x80 >> (x & 7))) ctx.fillRect(x * scale, y * scale, scale, scale);
        }
      }
    }
    $('preview-missing').textContent = missing.length ?
      `Not in the font (empty boxes): ${missing.map((c) => (c === ' ' ? 'blank' : c)).join(' ')}` : '';
  }

  // A new font from the form: its size, code space and glyphs (blank, or the page's driver
  // glyphs where it has the size), opened at once.
  async makeFont() {
    const width = Number($('new-width').value);
    const height = Number($('new-height').value);
    const codes = $('new-codes').value;
    const name = $('new-name').value.trim() || 'NEWFONT';
    const doubleByte = !['ascii', 'jisx0201', 'latin1'].includes(codes);
    let source = new Uint8Array(0);
    let note = ' Its glyphs are blank.';
    if ($('new-glyphs').value === 'driver') {
      const baked = this.fonts.of(doubleByte, width, height, codes === 'ascii' || codes === 'latin1');
      if (baked) {
        source = await this.fonts.bytes(baked);
        note = ' Its glyphs are the page\'s own; codes they lack are blank.';
      } else {
        note = ` The page has no ${width} x ${height} glyphs of its own: its glyphs are blank.`;
      }
    }
    const file = `${name.replace(/[\\/:*?"<>|]/g, '_')}.FNT`;
    let bytes;
    try {
      bytes = callForResult(await this.load(), '_kdj_new_font', [width, height, codes, name], source);
    } catch (e) {
      status(`A new font: ${e.message}`);
      return;
    }
    // The open font first: its editor ends once the user agrees (what it wrote is kept).
    const run = this.current();
    if (this.program.running) {
      if (!window.confirm(`${run.name} is open in the editor. End it (a glyph not saved with ` +
        `Esc C is lost; every file it wrote is kept) and open ${file}?`)) {
        status(`${file} was not made: ${run.name} stays open.`);
        return;
      }
      await this.program.end();
    }
    // Offered for download and kept in the browser at once, as a file the program wrote.
    if (!await this.open(file, bytes, undefined, [{name: file, bytes}])) {
      status(`${file} could not be opened.`);
      return;
    }
    status(`Made ${file}: ${width} x ${height} dots, codes ${codes}.${note} Editing it; ` +
      'download it with the button under the screen.');
  }
}
