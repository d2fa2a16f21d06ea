// The bridge to the program (kdj.js, built with MODULARIZE): loads it, runs it on a font,
// passes input in, and resumes it at its keyboard reads. The program calls back through
// `page` (output, mode, draw, play, written, ended, wait); the contract of both sides
// (the modifier bits, the magnifier's place) comes from the program.
import {callForResult} from './results.js';
import {versioned} from './ui.js';

// The code of an end the page asked for (Program.end).
export const POWERED_OFF = -1;

export class Program {
  constructor(handlers) {
    this.handlers = handlers;
    this.module = null;
    this.contract = null;
    this.running = false;
    this.waiter = null;      // resumes the program's keyboard read
    this.timer = null;
    this.settledRead = false;  // the work of the last input is done
    this.steps = [];         // input to give at successive reads, one a read
    this.polls = 0;          // keyboard reads that found nothing
    this.endWaiters = [];    // resolved when the program has ended
  }

  // Loads the program; rejects with a message for people.
  async load() {
    let createKdj;
    try {
      createKdj = (await import('./kdj.js')).default;
    } catch (e) {
      throw new Error(await missing('kdj.js') || `The program (kdj.js) could not be loaded: ${e.message}`);
    }
    let aborted = null;
    const page = {
      output: (text, console) => this.handlers.output(text, console),
      mode: (graphics) => this.handlers.mode(graphics),
      draw: (...args) => this.handlers.draw(...args),
      play: (tones) => this.handlers.play(tones),
      written: (path) => this.handlers.written(path),
      ended: (code) => this.ended(code),
      wait: (delay, settled) => this.wait(delay, settled),
    };
    try {
      this.module = await createKdj({
        page,
        print: (text) => this.handlers.output(`${text}\n`, false),
        printErr: (text) => console.warn(text),
        onAbort: (what) => { aborted = what; },
        locateFile: (file, dir) => dir + versioned(file).replace(/^\.\//, ''),
      });
    } catch (e) {
      throw new Error(await missing('kdj.wasm') ||
        `The program could not start: ${aborted || e.message || e}`);
    }
    this.contract = JSON.parse(this.module.UTF8ToString(this.module._kdj_contract()));
    this.module.FS.mkdir('/fonts');
    this.module.FS.mkdir('/work');
  }

  get FS() { return this.module.FS; }

  // The shape of a font file as the FONTX2 library reads it.
  shape(bytes) {
    return JSON.parse(new TextDecoder().decode(callForResult(this.module, '_kdj_font_shape', [], bytes)));
  }

  run(argument, options, fonts) {
    this.running = true;
    this.settledRead = false;
    this.module.ccall('kdj_run', null, ['string', 'string', 'string'], [argument, options, fonts],
      {async: true});
  }

  ended(code) {
    this.running = false;
    this.steps = [];
    this.wake();
    this.handlers.ended(code);
    // Whoever waits for the end goes on once the program's call has returned.
    const waiting = this.endWaiters.splice(0);
    setTimeout(() => waiting.forEach((resolve) => resolve()));
  }

  // Ends the program at its next keyboard read, as a power-off would (what it wrote stays
  // written); resolves once it has ended. Its end is reported with the code POWERED_OFF.
  end() {
    if (!this.running) return Promise.resolve();
    return new Promise((resolve) => {
      this.endWaiters.push(resolve);
      this.module._kdj_power_off();
      this.wake();
    });
  }

  // The pixels (and mickeys) a dot of the dot editor's magnifier takes for a glyph size.
  magnifierCell(width, height) {
    return this.module._kdj_magnifier_cell(width, height);
  }

  // What a press on screen dot (x, y) is to the screen that last read the keyboard:
  // {reading: 'dot_editor'}, {reading: 'table', index, target, columns} (the cursor's cell on
  // the page, the cell pressed or -1, the cells a row), or {reading: 'other'}.
  pressAt(x, y) {
    if (!this.running) return {reading: 'other'};
    const p = this.module._kdj_press_at(x, y);
    const answer = JSON.parse(this.module.UTF8ToString(p));
    this.module._free(p);
    return answer;
  }

  // The bits of the modifiers held, as the program names them.
  modifierBits(held) {
    let bits = 0;
    for (const [name, bit] of Object.entries(this.contract.modifiers)) if (held[name]) bits |= bit;
    return bits;
  }

  withStrings(strings, call) {
    const m = this.module;
    const pointers = strings.map((s) => {
      const n = m.lengthBytesUTF8(s) + 1;
      const p = m._malloc(n);
      m.stringToUTF8(s, p, n);
      return p;
    });
    try {
      return call(...pointers);
    } finally {
      pointers.forEach((p) => m._free(p));
    }
  }

  // Input; each resumes the program at once.
  keyDown(key, code, bits) {
    if (!this.running) return false;
    const typed = this.withStrings([key, code], (k, c) => this.module._kdj_key_down(k, c, bits));
    this.wake();
    return typed !== 0;
  }
  held(bits) {
    if (!this.running) return;
    this.module._kdj_held(bits);
    this.wake();
  }
  text(text) {
    if (!this.running || !text) return;
    this.withStrings([text], (t) => this.module._kdj_text(t));
    this.wake();
  }
  move(dx, dy) {
    if (!this.running || (!dx && !dy)) return;
    this.module._kdj_pointer_move(dx, dy);
    this.wake();
  }
  button(down) {
    if (!this.running) return;
    this.module._kdj_left_button(down ? 1 : 0);
    this.wake();
  }
  // Input that the program must see at successive reads (each a function), in order.
  later(...steps) {
    this.steps.push(...steps);
    this.wake();
  }

  // The program's keyboard read found nothing: resume at input, or after delay ms (-1: only
  // at input).
  wait(delay, settled) {
    ++this.polls;
    if (this.steps.length) {
      this.steps.shift()();
      return Promise.resolve();
    }
    this.settledRead = settled;
    return new Promise((resolve) => {
      this.waiter = resolve;
      if (delay >= 0) this.timer = setTimeout(() => this.resume(), delay);
    });
  }

  resume() {
    clearTimeout(this.timer);
    this.timer = null;
    if (this.waiter) {
      const resolve = this.waiter;
      this.waiter = null;
      resolve();
    }
  }

  wake() {
    this.settledRead = false;
    this.resume();
  }

  // The program has taken every input and waits for more.
  idle() {
    return !this.running || (this.waiter !== null && this.settledRead && !this.steps.length &&
      !this.module._kdj_keys_pending());
  }
}

// Why a file of the page cannot be had, or '' when it can.
async function missing(name) {
  try {
    const r = await fetch(name, {method: 'HEAD', cache: 'no-store'});
    if (r.ok) return '';
    return `The page's file ${name} is missing (the server answered ${r.status}): ` +
      'build the page with make web and serve the folder build/web.';
  } catch (e) {
    return `The page's file ${name} could not be fetched (${e.message}).`;
  }
}
