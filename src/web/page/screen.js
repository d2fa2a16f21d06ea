// The program's screen: the canvas of its graphics mode, 640 x 400 pixels shown at a whole
// number of device pixels per dot placed on whole device pixels (sharp at any zoom), or, where
// a whole number leaves the screen too small (a phone), scaled to the width with crisp pixels;
// and the text the program writes outside graphics mode. Only the rectangle that changed is
// drawn, into an OffscreenCanvas where the browser has one: its frames go to the compositor
// without a rendering update of the page, so a blinking cursor costs little.
import {$} from './ui.js';

export const WIDTH = 640;
export const HEIGHT = 400;
const LIT = 0xe8;
const DARK = 0x10;

// The least margin that puts a CSS position on a whole device pixel. Layout keeps positions
// in 64ths of a CSS pixel, so the margin is found among those.
function snap(position, ratio) {
  for (let k = 0; k < 64 * 8; ++k) {
    const v = (position + k / 64) * ratio;
    if (Math.abs(v - Math.round(v)) < 1e-4) return k / 64;
  }
  return 0;
}

// A scale picked counts CSS pixels a dot; it is shown at the least whole number of device
// pixels a dot that makes at least that, so that every dot is the same size.
export function deviceScale(css, ratio) {
  return Math.max(1, Math.ceil(css * ratio - 1e-6));
}

// The Scale field's choices say what they give at this device pixel ratio where it is not
// exactly what they name.
function labelScales(ratio) {
  for (const option of $('scale').options) {
    const css = Number(option.value);
    if (!css) continue;
    const shown = deviceScale(css, ratio) / ratio;
    option.textContent = Math.abs(shown - css) < 1e-6 ? `${css}×` :
      `${css}× (${Number(shown.toFixed(2))}× here, whole device pixels)`;
  }
}

// CSS pixels of the column beside the screen that holds the page's controls and the dock.
const SIDE = 272;

// The largest screen of whole device pixels a dot, each at least a CSS pixel, that the room
// holds; where none is (a phone), the whole number of device pixels a dot nearest to what fills
// the room, every dot the same, where its height fits (a little wider than the window, the
// screen scrolls across); else the room, crisp but uneven.
function crisp(room, ratio) {
  const fits = Math.floor(Math.min(room.width * ratio / WIDTH, room.height * ratio / HEIGHT));
  if (fits >= 1 && fits / ratio >= 1) return {scale: fits, cssWidth: WIDTH * fits / ratio};
  const fit = Math.min(room.width / WIDTH, room.height / HEIGHT);
  const even = Math.max(1, Math.round(fit * ratio));
  if (HEIGHT * even / ratio <= room.height) return {scale: even, cssWidth: WIDTH * even / ratio};
  return {scale: Math.max(1, Math.ceil(fit * ratio)), cssWidth: WIDTH * fit};
}

export class Screen {
  constructor() {
    this.canvas = $('screen');
    const surface = this.canvas.transferControlToOffscreen ?
      this.canvas.transferControlToOffscreen() : this.canvas;
    this.ctx = surface.getContext('2d');
    this.image = this.ctx.createImageData(WIDTH, HEIGHT);
    this.text = $('text-screen');
    this.scale = 1;        // device pixels per dot (fitted to a width: the whole number above)
    this.choice = 'auto';  // 'auto', 'fill' or CSS pixels per dot
    this.zoom = null;      // zoomed onto the magnifier: {x, y, cell} in screen dots
    this.beside = false;   // the page's controls beside the screen rather than above and below
    this.dockHeight = 0;   // the dock's height under the screen
    document.documentElement.style.setProperty('--side', `${SIDE}px`);
    this.draws = 0;
    window.addEventListener('resize', () => this.layout());
    // A status line that wraps takes more of the window's height.
    let dockHeight = 0;
    new ResizeObserver(() => {
      const h = $('dock').offsetHeight;
      if (h !== dockHeight) {
        dockHeight = h;
        this.layout();
      }
    }).observe($('dock'));
    const watchRatio = () => {
      matchMedia(`(resolution: ${devicePixelRatio}dppx)`)
        .addEventListener('change', () => { this.layout(); watchRatio(); }, {once: true});
    };
    watchRatio();
  }

  draw(frame, x0, y0, x1, y1) {
    ++this.draws;
    this.drawnAt = performance.now();
    const data = this.image.data;
    for (let y = y0; y <= y1; ++y) {
      let i = y * WIDTH + x0;
      let o = i * 4;
      for (let x = x0; x <= x1; ++x, ++i, o += 4) {
        const v = frame[i] ? LIT : DARK;
        data[o] = v;
        data[o + 1] = v;
        data[o + 2] = v;
        data[o + 3] = 255;
      }
    }
    this.ctx.putImageData(this.image, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  }

  showMode(graphics) {
    document.body.classList.toggle('graphics', graphics);
    document.body.classList.toggle('text', !graphics);
    if (graphics) this.layout();
  }

  appendText(text) {
    this.text.textContent += text.replace(/\r\n/g, '\n').replace(/\r/g, '');
  }

  clearText() {
    this.text.textContent = '';
  }

  setChoice(choice) {
    this.choice = choice;
    this.layout();
  }

  // The space the screen may take, in CSS pixels. Stacked: the width of the window and its
  // height less the dock under the screen (the status line, the downloads, the key bar), which
  // stays in sight; the page scrolls the controls above the screen away when both do not fit.
  // Beside: the window's whole height, and its width less the column that then holds the
  // controls and the dock.
  room(beside) {
    const width = document.documentElement.clientWidth;
    if (beside) return {width: width - SIDE, height: window.innerHeight};
    if (!this.beside) this.dockHeight = $('dock').getBoundingClientRect().height;
    return {width, height: Math.floor(window.innerHeight - this.dockHeight)};
  }

  // The screen's size for the choice in a room: device pixels a dot and CSS pixels wide.
  sized(room, ratio) {
    if (this.choice === 'auto') return crisp(room, ratio);
    const fit = Math.min(room.width / WIDTH, room.height / HEIGHT);
    if (this.choice === 'fill') return {scale: Math.max(1, Math.ceil(fit * ratio)), cssWidth: WIDTH * fit};
    const scale = deviceScale(Number(this.choice), ratio);
    return {scale, cssWidth: WIDTH * scale / ratio};
  }

  layout() {
    const ratio = window.devicePixelRatio || 1;
    // The controls go beside the screen where that makes it larger (a window wide enough, whose
    // height is what limits the screen); a scale picked keeps them above.
    const stacked = this.sized(this.room(false), ratio);
    let beside = false;
    let {scale, cssWidth} = stacked;
    // Not with the key bar of a touch screen, which the column would not hold.
    const keys = getComputedStyle($('keybar')).display !== 'none';
    if ((this.choice === 'auto' || this.choice === 'fill') && !keys) {
      const other = this.sized(this.room(true), ratio);
      if (other.cssWidth > stacked.cssWidth + 1e-6) {
        beside = true;
        ({scale, cssWidth} = other);
      }
    }
    if (beside !== this.beside) {
      this.beside = beside;
      document.body.classList.toggle('beside', beside);
    }
    if (beside) document.documentElement.style.setProperty('--dock', `${$('dock').getBoundingClientRect().height}px`);
    labelScales(ratio);
    // Zoomed: at least 9 CSS pixels a magnifier cell, in whole device pixels.
    if (this.zoom && cssWidth / WIDTH * this.zoom.cell < 9) {
      scale = deviceScale(9 / this.zoom.cell, ratio);
      cssWidth = WIDTH * scale / ratio;
    }
    const whole = Math.abs(cssWidth * ratio - WIDTH * scale) < 1e-6;
    this.canvas.classList.toggle('fitted', !whole);
    this.scale = scale;
    const c = this.canvas.style;
    c.width = `${cssWidth}px`;
    c.height = `${cssWidth * HEIGHT / WIDTH}px`;
    c.marginLeft = '0px';
    c.marginTop = '0px';
    if (whole) {
      const rect = this.canvas.getBoundingClientRect();
      c.marginLeft = `${snap(rect.left, ratio)}px`;
      c.marginTop = `${snap(rect.top, ratio)}px`;
    }
  }

  // Zooms onto the magnifier at (x, y) of `cell` dots a cell (null: back to the scale chosen),
  // and scrolls it into view.
  setZoom(zoom) {
    this.zoom = zoom;
    this.layout();
    const area = $('screen-area');
    const dot = this.canvas.getBoundingClientRect().width / WIDTH;
    area.scrollLeft = zoom ? Math.max(0, (zoom.x - 8) * dot) : 0;
    if (zoom) {
      const top = area.getBoundingClientRect().top + zoom.y * dot - 8;
      if (top < 0 || top > window.innerHeight / 2) window.scrollBy(0, top);
    }
  }

  // The screen dot under a point of the window, or null outside the screen.
  dotAt(clientX, clientY) {
    const r = this.canvas.getBoundingClientRect();
    if (!r.width) return null;
    return {
      x: Math.floor((clientX - r.left) / r.width * WIDTH),
      y: Math.floor((clientY - r.top) / r.height * HEIGHT),
    };
  }

  // The screen as the program shows it: one byte a dot, 1 lit.
  dots() {
    const data = this.ctx.getImageData(0, 0, WIDTH, HEIGHT).data;
    const dots = new Uint8Array(WIDTH * HEIGHT);
    for (let i = 0; i < dots.length; ++i) dots[i] = data[i * 4] > 0x80 ? 1 : 0;
    return dots;
  }
}
