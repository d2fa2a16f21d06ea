// The font driver's fonts baked into the page (fonts/fonts.json lists them): fetched when an
// opened font needs them, and put into the program's files.
import {versioned} from './ui.js';

export class DriverFonts {
  constructor() {
    this.index = null;
    this.fetched = new Map();  // name -> Promise of bytes
  }

  async load() {
    const r = await fetch(versioned('fonts/fonts.json'));
    if (!r.ok) throw new Error(`The page's file fonts/fonts.json is missing (the server answered ${r.status}).`);
    this.index = await r.json();
  }

  bytes(name) {
    if (!this.fetched.has(name)) {
      const p = fetch(versioned(`fonts/${name}`)).then((r) => {
        if (!r.ok) throw new Error(`The page's file fonts/${name} is missing (the server answered ${r.status}).`);
        return r.arrayBuffer();
      }).then((b) => new Uint8Array(b));
      p.catch(() => this.fetched.delete(name));
      this.fetched.set(name, p);
    }
    return this.fetched.get(name);
  }

  async put(FS, name) {
    const bytes = await this.bytes(name);
    const path = `/fonts/${name}`;
    if (!FS.analyzePath(path).exists) FS.writeFile(path, bytes);
    return path;
  }

  // The baked font of a kind and size, or undefined. latin: ISO 8859-1 single-byte glyphs
  // (a backslash at 5Ch), not the screen's JIS-Roman.
  of(doubleByte, width, height, latin = false) {
    if (!doubleByte) {
      if (width !== 8 || height !== 16) return undefined;
      return latin && this.index.latin1 ? this.index.latin1 : this.index.single[0];
    }
    return width === height ? this.index.double[`${width}x${height}`] : undefined;
  }

  // The driver's files for a font of `shape` (the text screen's, and double-byte glyphs of its
  // size for a rebuild), and a note for people when the rebuild must leave codes blank. big:
  // the editor is started with /BIG.
  async forFont(FS, shape, big = false) {
    const list = [await this.put(FS, this.index.single[0]), await this.put(FS, this.index.double['16x16'])];
    let note = '';
    if (shape.has_header && shape.double_byte) {
      const size = `${shape.width}x${shape.height}`;
      const baked = this.index.double[size];
      if (baked) {
        if (size !== '16x16') list.push(await this.put(FS, baked));
      } else if (Math.max(shape.width, shape.height) <= (big ? shape.editor_big_max : shape.editor_max)) {
        note = ` The page has no ${shape.width} x ${shape.height} Japanese glyphs of its own: ` +
          'codes that a rebuild adds and the font lacks stay blank.';
      }
    }
    return {list: list.join(':'), note};
  }
}
