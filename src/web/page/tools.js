// kdj-font's tools for the open font, in the page: the check report, the exports (BDF, C
// header) as downloads, a preview of text in the font, and new fonts. They run in a module
// of their own (kdj-tools.js), fetched when a tool is first used.
import {$, bytesText, status} from './ui.js';

export class Tools {
  constructor(program, current) {
    this.program = program;
    this.current = current;  // the run: its font's name and path
    this.module = null;
  }

  async load() {
    if (!this.module) {
      const create = (await import('./kdj-tools.js')).default;
      this.module = await create();
    }
    return this.module;
  }

  // The open font's bytes as they are now: as last written, or as opened.
  fontBytes() {
    const run = this.current();
    if (!run) return null;
    try {
      return this.program.FS.readFile(run.path);
    } catch (e) {
      return run.bytes;
    }
  }

  wire(open) {
    this.open = open;
  }

  fontOpened() {}

  fontChanged() {}
}
