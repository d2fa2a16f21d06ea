// Input to the program: the keyboard (keys, Shift held, the input method's text), the mouse,
// pen or finger on the screen, and the on-screen key bar. The keyboard goes to the editor
// while its hidden field has the focus; a click anywhere outside a form field gives it back.
import {$} from './ui.js';

const FORM_FIELDS = 'input, select, textarea:not(#keys), [contenteditable], label, option';

export class Input {
  constructor(program, screen, sound) {
    this.program = program;
    this.screen = screen;
    this.sound = sound;
    this.keys = $('keys');
    this.shift = {ShiftLeft: false, ShiftRight: false};  // physical Shift keys held
    this.barShift = false;  // the key bar's Shift, held until tapped again or used by Enter
    this.composing = false;
    this.font = {width: 16, height: 16};  // the opened font's glyph size
    this.pen = null;       // the pointer holding the pen down: its id
    this.mouse = null;     // where the program's mouse position is, in mickeys, once known
    this.keyboard();
    this.pointer();
    this.bar();
    this.focus();
  }

  focusKeys() {
    if (this.program.running) this.keys.focus({preventScroll: true});
  }

  // The field holds one selected blank: what is typed replaces it, and no caret blinks (a
  // blinking caret redraws the page twice a second, most of what an idle page costs).
  rest() {
    this.keys.value = '\u00a0';
    this.keys.select();
  }

  held(e) {
    const m = {
      ShiftLeft: this.shift.ShiftLeft || this.barShift,
      ShiftRight: this.shift.ShiftRight,
      Control: !!(e && e.ctrlKey),
      Alt: !!(e && e.altKey),
      NumLock: !!(e && e.getModifierState && e.getModifierState('NumLock')),
    };
    if (e && e.shiftKey && !m.ShiftLeft && !m.ShiftRight) m.ShiftLeft = true;
    return this.program.modifierBits(m);
  }

  keyboard() {
    const keys = this.keys;
    keys.addEventListener('keydown', (e) => {
      if (!this.program.running) return;
      this.sound.prepare();
      if (e.code === 'ShiftLeft' || e.code === 'ShiftRight') {
        this.shift[e.code] = true;
        if (e.repeat) return;
      }
      if (this.composing || e.isComposing || e.keyCode === 229) return;
      // No screen of the editor uses F6: it takes the keyboard out to the page's controls.
      if (e.key === 'F6') {
        e.preventDefault();
        $('file').focus();
        return;
      }
      const typed = this.program.keyDown(e.key, e.code, this.held(e));
      if (typed || e.ctrlKey || e.altKey) e.preventDefault();
    });
    keys.addEventListener('keyup', (e) => {
      if (e.code in this.shift) this.shift[e.code] = false;
      this.program.held(this.held(e));
    });
    keys.addEventListener('compositionstart', () => {
      this.composing = true;
    });
    keys.addEventListener('compositionend', (e) => {
      this.composing = false;
      this.program.text(e.data);
      this.rest();
    });
    keys.addEventListener('input', (e) => {
      if (this.composing || e.isComposing) return;
      if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') this.program.text(e.data);
      this.rest();
    });
    keys.addEventListener('focus', () => this.rest());
    const release = () => this.releaseAll();
    keys.addEventListener('blur', release);
    window.addEventListener('blur', release);
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) release();
    });
  }

  // Keys and the pen are let go: a release the page never sees (the focus left) must not
  // leave Shift or the button down.
  releaseAll() {
    this.shift.ShiftLeft = this.shift.ShiftRight = false;
    this.setBarShift(false);
    this.program.held(0);
    this.penUp();
  }

  // The program reads the mouse's motion; the page knows where that puts the dot editor's
  // cursor, since it clamps the motion as the editor does: within the magnifier, as many
  // mickeys a cell as its pixels (8 up to 24 dots, fewer above). A press first moves the mouse
  // far to the top left (the editor's position stops at 0, 0 whatever it was), then onto the
  // cell pointed at, then presses the button, each at a read of its own; later motion is sent
  // from there. So a click lands on the cell pointed at, whatever the mouse did before (motion
  // outside the screen, pushes past an edge, the editor opened anew with its position at 0, 0).
  target(e) {
    const dot = this.screen.dotAt(e.clientX, e.clientY);
    const m = this.program.contract.magnifier;
    const cell = this.program.magnifierCell(this.font.width, this.font.height);
    const clamp = (v, max) => Math.max(0, Math.min(max, v));
    return {
      x: clamp(dot.x - m.x, cell * this.font.width - 1),
      y: clamp(dot.y - m.y, cell * this.font.height - 1),
    };
  }

  place(e) {
    const t = this.target(e);
    const p = this.program;
    p.later(() => p.move(-4096, -4096), () => p.move(t.x, t.y));
    this.mouse = t;
  }

  // With the pen down, the mouse goes through every cell between two pointer positions, one
  // cell at each of the program's mouse reads, so that a fast stroke is as solid as a slow one.
  follow(e) {
    if (!this.mouse) return;
    const t = this.target(e);
    if (t.x === this.mouse.x && t.y === this.mouse.y) return;
    const cell = this.program.magnifierCell(this.font.width, this.font.height);
    const points = this.pen === null ? [] : cellsBetween(this.mouse, t, cell);
    points.push(t);
    const p = this.program;
    for (const to of points) {
      const [dx, dy] = [to.x - this.mouse.x, to.y - this.mouse.y];
      this.mouse = to;
      p.later(() => p.move(dx, dy));
    }
  }

  // Whether a screen dot is on a cell of the dot editor's magnifier.
  inMagnifier(dot) {
    const m = this.program.contract.magnifier;
    const cell = this.program.magnifierCell(this.font.width, this.font.height);
    const [x, y] = [dot.x - m.x, dot.y - m.y];
    return x >= 0 && y >= 0 && x < cell * this.font.width && y < cell * this.font.height;
  }

  // A press on the character table: the cursor goes to the cell pressed by the arrow keys, as
  // the user would move it, decided at the read that takes them.
  pick(dot) {
    const p = this.program;
    p.later(() => {
      const at = p.pressAt(dot.x, dot.y);
      if (at.reading !== 'table' || at.target < 0) return;
      for (const key of tableKeys(at.index, at.target, at.columns)) p.keyDown(key, key, 0);
      p.held(this.held());
    });
  }

  penUp() {
    if (this.pen === null) return;
    this.pen = null;
    const p = this.program;
    p.later(() => p.button(false));
  }

  pointer() {
    const canvas = this.screen.canvas;
    canvas.addEventListener('pointerdown', (e) => {
      if (!this.program.running || e.button !== 0) return;
      e.preventDefault();
      this.focusKeys();
      this.sound.prepare();
      // Only a press on the dot editor's magnifier is the pen; on the character table it
      // picks a cell; elsewhere it only gives the keyboard to the editor.
      const dot = this.screen.dotAt(e.clientX, e.clientY);
      const at = this.program.pressAt(dot.x, dot.y);
      if (at.reading === 'table') this.pick(dot);
      if (at.reading !== 'dot_editor' || !this.inMagnifier(dot)) return;
      canvas.setPointerCapture(e.pointerId);
      this.place(e);
      this.pen = e.pointerId;
      const p = this.program;
      p.later(() => p.button(true));
    });
    canvas.addEventListener('pointermove', (e) => {
      if (this.program.running) this.follow(e);
    });
    canvas.addEventListener('pointerenter', (e) => {
      if (this.program.running && this.pen === null) this.place(e);
    });
    canvas.addEventListener('pointerup', (e) => {
      if (e.pointerId === this.pen) this.penUp();
    });
    for (const type of ['pointercancel', 'lostpointercapture']) {
      canvas.addEventListener(type, (e) => {
        if (e.pointerId === this.pen) this.penUp();
      });
    }
  }

  setBarShift(on) {
    this.barShift = on;
    const b = document.querySelector('#keybar [data-key="Shift"]');
    if (b) b.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  // The key bar: each button types its key as the keyboard would; Shift is held until it is
  // tapped again or an Enter takes it.
  bar() {
    const bar = $('keybar');
    bar.addEventListener('pointerdown', (e) => e.preventDefault());  // keeps the focus
    bar.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-key]');
      if (!b || !this.program.running) return;
      this.sound.prepare();
      const p = this.program;
      const key = b.dataset.key;
      if (key === 'Shift') {
        this.setBarShift(!this.barShift);
        if (this.barShift) p.keyDown('Shift', 'ShiftLeft', this.held());
        else p.held(this.held());
      } else if (key === ' ') {
        p.text(' ');
      } else {
        const ctrl = b.dataset.ctrl === 'true';
        p.keyDown(key, b.dataset.code || '', this.held({ctrlKey: ctrl}));
        if (key === 'Enter' && this.barShift) this.setBarShift(false);
        p.held(this.held());
      }
      this.focusKeys();
    });
  }

  focus() {
    const show = () => {
      const has = document.activeElement === this.keys && this.program.running;
      document.body.classList.toggle('keys-focused', has);
      $('focus-state').textContent = !this.program.running ? '' : has ?
        'The editor has the keyboard (F6: to the page\'s controls).' :
        'Click the screen (or Tab to it) to type in the editor.';
    };
    this.keys.addEventListener('focus', show);
    this.keys.addEventListener('blur', show);
    this.showFocus = show;
    document.addEventListener('click', (e) => {
      if (!this.program.running || e.target.closest(FORM_FIELDS)) return;
      this.focusKeys();
    });
  }
}

// The middles of the cells (in mickeys, `cell` to a cell) on the line from the cell of `from`
// to the cell of `to`, neither included: each a step to a neighbouring cell, diagonals too.
export function cellsBetween(from, to, cell) {
  const [x0, y0, x1, y1] = [from.x, from.y, to.x, to.y].map((v) => Math.floor(v / cell));
  const n = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0));
  const cells = [];
  for (let k = 1; k < n; ++k) {
    const x = x0 + Math.round((x1 - x0) * k / n);
    const y = y0 + Math.round((y1 - y0) * k / n);
    cells.push({x: x * cell + (cell >> 1), y: y * cell + (cell >> 1)});
  }
  return cells;
}

// The arrow keys that move the character table's cursor from cell `from` to cell `to` of a
// page of rows of `columns` cells, through cells the page has: along the upper row first.
export function tableKeys(from, to, columns) {
  const [r0, c0, r1, c1] = [Math.floor(from / columns), from % columns, Math.floor(to / columns), to % columns];
  const rows = Array(Math.abs(r1 - r0)).fill(r1 > r0 ? 'ArrowDown' : 'ArrowUp');
  const cells = Array(Math.abs(c1 - c0)).fill(c1 > c0 ? 'ArrowRight' : 'ArrowLeft');
  return r1 > r0 ? [...cells, ...rows] : [...rows, ...cells];
}
