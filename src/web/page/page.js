// The page around the program (kdj.js): opens a font into the in-memory file system, runs
// the program on it, shows its screen, feeds it keys, pointer motion and composed text,
// plays its beeps, and offers the files it writes for download. Nothing leaves the browser.
'use strict';

(function () {
  const $ = (id) => document.getElementById(id);
  const WIDTH = 640;
  const HEIGHT = 400;
  const LIT = 0xe8;
  const DARK = 0x10;

  const canvas = $('screen');
  const ctx = canvas.getContext('2d');
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceCtx = source.getContext('2d');
  const image = sourceCtx.createImageData(WIDTH, HEIGHT);
  const keys = $('keys');
  const textScreen = $('text-screen');

  let fontIndex = null;         // fonts.json: the baked driver fonts
  const fetched = new Map();    // baked font name -> bytes
  let runtimeReady = false;
  let running = false;
  let runCount = 0;
  let scale = 1;                // device pixels per screen dot
  let waiter = null;            // resumes the program's keyboard read
  let waitingRead = false;      // the read waits for a key (rather than polls)
  let quietPolls = 0;           // polls since the last input or drawing
  let lastInput = 0;            // Date.now() of the last input
  let composing = false;
  const heldKeys = new Set();   // ShiftLeft, ShiftRight held
  let pointer = null;           // last pointer position, CSS pixels
  let restX = 0;
  let restY = 0;
  const changed = new Set();    // paths written since the files were last offered
  const offered = new Map();    // path -> {name, size, url, downloaded, item}
  let audio = null;
  let analyser = null;
  let output = null;
  let playEnd = 0;
  let heard = 0;                // beeps the analyser heard

  function status(text) {
    $('status').textContent = text;
  }

  // ---- the program's side (Module.page) ----

  // Resumes the program at input (and at its end). The program then draws or polls again.
  function wake() {
    quietPolls = 0;
    lastInput = Date.now();
    if (waiter) {
      const resume = waiter;
      waiter = null;
      resume();
    }
  }

  function draw(frame, x0, y0, x1, y1) {
    quietPolls = 0;
    const data = image.data;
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
    const w = x1 - x0 + 1;
    const h = y1 - y0 + 1;
    sourceCtx.putImageData(image, 0, 0, x0, y0, w, h);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, x0, y0, w, h, x0 * scale, y0 * scale, w * scale, h * scale);
  }

  function showMode(graphics) {
    document.body.classList.toggle('graphics', graphics);
    document.body.classList.toggle('text', !graphics);
    if (graphics) layout();
  }

  function ensureAudio() {
    if (!audio) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return false;
      audio = new Context();
      output = audio.createGain();
      output.gain.value = 0.12;
      analyser = audio.createAnalyser();
      analyser.fftSize = 256;
      output.connect(analyser);
      analyser.connect(audio.destination);
    }
    if (audio.state === 'suspended') audio.resume();
    return true;
  }

  // Browsers start sound only after the user's input; starting it takes tens of
  // milliseconds, so it waits until the input has been handled.
  function audioLater() {
    if (!audio || audio.state === 'suspended') setTimeout(ensureAudio, 0);
  }

  // Lights the speaker mark while the analyser hears the beep.
  function listen(until) {
    const samples = new Uint8Array(analyser.fftSize);
    let counted = false;
    const look = () => {
      analyser.getByteTimeDomainData(samples);
      let peak = 0;
      for (const s of samples) peak = Math.max(peak, Math.abs(s - 128));
      const sounding = peak > 8;
      $('speaker').classList.toggle('sounding', sounding);
      if (sounding && !counted) {
        counted = true;
        ++heard;
      }
      if (audio.currentTime < until + 0.1) setTimeout(look, 5);
      else $('speaker').classList.remove('sounding');
    };
    look();
  }

  function play(tones) {
    if (!ensureAudio()) return;
    let t = Math.max(audio.currentTime + 0.01, playEnd);
    for (let i = 0; i + 2 < tones.length; i += 3) {
      const [frequency, seconds, sounding] = [tones[i], tones[i + 1], tones[i + 2]];
      if (frequency > 0 && sounding > 0) {
        const osc = audio.createOscillator();
        osc.type = 'square';
        osc.frequency.value = frequency;
        osc.connect(output);
        osc.start(t);
        osc.stop(t + sounding);
      }
      t += seconds;
    }
    playEnd = t;
    listen(t);
  }

  function offerFiles() {
    for (const path of changed) {
      let bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        continue;  // gone again
      }
      let entry = offered.get(path);
      if (!entry) {
        entry = {name: path.slice(path.lastIndexOf('/') + 1), item: document.createElement('li')};
        offered.set(path, entry);
        $('files').appendChild(entry.item);
        $('files-box').hidden = false;
      }
      if (entry.url) URL.revokeObjectURL(entry.url);
      entry.url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      entry.size = bytes.length;
      entry.downloaded = false;
      entry.item.textContent = '';
      const link = document.createElement('a');
      link.href = entry.url;
      link.download = entry.name;
      link.textContent = entry.name;
      link.addEventListener('click', () => {
        entry.downloaded = true;
        note.textContent = ` (${entry.size} bytes, downloaded)`;
        if (running) setTimeout(focusKeys);  // the keys go on to the program
      });
      const note = document.createElement('span');
      note.textContent = ` (${entry.size} bytes, not downloaded yet)`;
      entry.item.append(link, note);
    }
    changed.clear();
  }

  function ended(code) {
    running = false;
    wake();
    offerFiles();
    document.body.classList.remove('graphics');
    document.body.classList.add('text');
    $('ended').hidden = false;
    status(`The program has ended (exit code ${code}).`);
  }

  window.Module = {
    print: (text) => appendText(text + '\n'),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
      running = false;
      status(`The program could not run: ${what}`);
    },
    onRuntimeInitialized() {
      runtimeReady = true;
      // Every write and rename marks the file to offer again.
      const write = FS.write;
      FS.write = function (stream, ...rest) {
        const n = write.call(FS, stream, ...rest);
        if (stream.path) changed.add(stream.path);
        return n;
      };
      const rename = FS.rename;
      FS.rename = function (from, to) {
        rename.call(FS, from, to);
        changed.add(to.startsWith('/') ? to : `${FS.cwd()}/${to}`);
      };
      FS.mkdir('/fonts');
      FS.mkdir('/work');
      ready();
    },
    page: {
      output: (text) => appendText(text),
      mode: showMode,
      draw,
      play,
      files: offerFiles,
      ended,
      wait(waiting) {
        waitingRead = waiting;
        ++quietPolls;
        return new Promise((resolve) => {
          waiter = resolve;
          if (!waiting) {
            // Polls come quickly while the user types, less often once input stops, as
            // on the desktop.
            const typing = Date.now() - lastInput < 2000;
            setTimeout(() => {
              const [quiet, input] = [quietPolls, lastInput];
              wake();
              [quietPolls, lastInput] = [quiet, input];  // a poll that found nothing new
            }, typing ? 5 : 25);
          }
        });
      },
    },
  };

  function appendText(text) {
    textScreen.textContent += text.replace(/\r\n/g, '\n').replace(/\r/g, '');
  }

  // ---- calls into the program ----

  function withStrings(strings, call) {
    const pointers = strings.map((s) => {
      const n = lengthBytesUTF8(s) + 1;
      const p = Module._malloc(n);
      stringToUTF8(s, p, n);
      return p;
    });
    try {
      return call(...pointers);
    } finally {
      pointers.forEach((p) => Module._free(p));
    }
  }

  function modifiers(e) {
    let bits = 0;
    if (heldKeys.has('ShiftLeft')) bits |= 1;
    if (heldKeys.has('ShiftRight')) bits |= 2;
    if (e && e.shiftKey && !(bits & 3)) bits |= 1;
    if (e && e.ctrlKey) bits |= 4;
    if (e && e.altKey) bits |= 8;
    if (e && e.getModifierState && e.getModifierState('NumLock')) bits |= 16;
    return bits;
  }

  // ---- layout: a whole number of device pixels per dot, on whole device pixels ----

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const box = $('screen-box');
    const width = Math.max(WIDTH, box.clientWidth * ratio);
    const height = Math.max(HEIGHT, (window.innerHeight - box.getBoundingClientRect().top - 8) * ratio);
    const next = Math.max(1, Math.floor(Math.min(width / WIDTH, height / HEIGHT)));
    if (next !== scale || canvas.width !== WIDTH * next) {
      scale = next;
      canvas.width = WIDTH * scale;
      canvas.height = HEIGHT * scale;
    }
    canvas.style.width = `${(WIDTH * scale) / ratio}px`;
    canvas.style.height = `${(HEIGHT * scale) / ratio}px`;
    canvas.style.marginLeft = '0px';
    canvas.style.marginTop = '0px';
    const rect = canvas.getBoundingClientRect();
    const offX = rect.left * ratio - Math.floor(rect.left * ratio);
    const offY = rect.top * ratio - Math.floor(rect.top * ratio);
    canvas.style.marginLeft = `${offX ? (1 - offX) / ratio : 0}px`;
    canvas.style.marginTop = `${offY ? (1 - offY) / ratio : 0}px`;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, 0, WIDTH, HEIGHT, 0, 0, WIDTH * scale, HEIGHT * scale);
    if (runtimeReady) Module._kdj_set_scale(scale);
  }

  // ---- input ----

  function focusKeys() {
    keys.focus({preventScroll: true});
  }

  keys.addEventListener('keydown', (e) => {
    if (!running) return;
    audioLater();
    if (e.code === 'ShiftLeft' || e.code === 'ShiftRight') heldKeys.add(e.code);
    if (composing || e.isComposing || e.keyCode === 229) return;
    const typed = withStrings([e.key, e.code], (k, c) => Module._kdj_key_down(k, c, modifiers(e)));
    if (typed || e.ctrlKey || e.altKey) e.preventDefault();
    wake();  // a key, or a change of the shift flags the program polls
  });
  keys.addEventListener('keyup', (e) => {
    heldKeys.delete(e.code);
    if (!running) return;
    Module._kdj_held(modifiers(e));
    wake();
  });
  function typeText(text) {
    if (!running || !text) return;
    withStrings([text], (t) => Module._kdj_text(t));
    wake();
  }
  keys.addEventListener('compositionstart', () => {
    composing = true;
  });
  keys.addEventListener('compositionend', (e) => {
    composing = false;
    typeText(e.data);
    keys.value = '';
  });
  keys.addEventListener('input', (e) => {
    if (composing || e.isComposing) return;
    if (e.inputType === 'insertText' || e.inputType === 'insertReplacementText') typeText(e.data);
    keys.value = '';
  });
  function releaseAll() {
    heldKeys.clear();
    if (running) Module._kdj_held(0);
    if (running && pointer) Module._kdj_left_button(0);
    pointer = null;
    wake();
  }
  keys.addEventListener('blur', releaseAll);
  window.addEventListener('blur', releaseAll);

  canvas.addEventListener('pointerdown', (e) => {
    if (!running) return;
    e.preventDefault();
    focusKeys();
    audioLater();
    canvas.setPointerCapture(e.pointerId);
    pointer = {x: e.clientX, y: e.clientY};
    if (e.button === 0) {
      Module._kdj_left_button(1);
      wake();
    }
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!running) return;
    const ratio = window.devicePixelRatio || 1;
    if (pointer) {
      restX += (e.clientX - pointer.x) * ratio;
      restY += (e.clientY - pointer.y) * ratio;
      const dx = Math.trunc(restX);
      const dy = Math.trunc(restY);
      restX -= dx;
      restY -= dy;
      if (dx || dy) {
        Module._kdj_pointer_move(dx, dy);
        wake();
      }
    }
    pointer = {x: e.clientX, y: e.clientY};
  });
  canvas.addEventListener('pointerup', (e) => {
    if (!running) return;
    if (e.button === 0) {
      Module._kdj_left_button(0);
      wake();
    }
  });
  // Motion outside the screen is not seen: coming back is no jump.
  canvas.addEventListener('pointerleave', (e) => {
    if (!canvas.hasPointerCapture(e.pointerId)) pointer = null;
  });

  // ---- fonts and files ----

  function prefetch(name) {
    if (!fetched.has(name)) {
      fetched.set(name, fetch(`fonts/${name}`).then((r) => {
        if (!r.ok) throw new Error(`fonts/${name}: ${r.status}`);
        return r.arrayBuffer();
      }).then((b) => new Uint8Array(b)));
      fetched.get(name).catch(() => fetched.delete(name));
    }
    return fetched.get(name);
  }

  async function baked(name) {
    const bytes = await prefetch(name);
    const path = `/fonts/${name}`;
    if (!FS.analyzePath(path).exists) FS.writeFile(path, bytes);
    return path;
  }

  // The driver fonts the opened font needs: the text screen's, and double-byte glyphs of
  // its size for a rebuild. Returns the list and a note on what is missing.
  async function driverFonts(bytes) {
    const list = [await baked(fontIndex.single[0]), await baked(fontIndex.double['16x16'])];
    let note = '';
    const header = String.fromCharCode(...bytes.subarray(0, 6));
    if (header === 'FONTX2' && bytes.length > 17 && bytes[16] === 1) {
      const size = `${bytes[14]}x${bytes[15]}`;
      if (fontIndex.double[size]) {
        if (size !== '16x16') list.push(await baked(fontIndex.double[size]));
      } else {
        note = ` No ${size} driver glyphs are built into the page: codes a rebuild adds that ` +
          'the font lacks stay blank.';
      }
    }
    return {list: list.join(':'), note};
  }

  // commandLine: what the program is started with instead of the name and the mode. The
  // name reaches the program as one argument, exactly as the file is named here.
  async function openFont(name, bytes, commandLine) {
    if (!runtimeReady || !fontIndex) return;
    if (running) {
      status('A font is open: end the program (Esc) before opening another.');
      return;
    }
    const fonts = await driverFonts(bytes);
    const dir = `/work/${++runCount}`;
    FS.mkdir(dir);
    FS.writeFile(`${dir}/${name}`, bytes);
    FS.chdir(dir);
    changed.clear();
    textScreen.textContent = '';
    $('ended').hidden = true;
    const mode = $('mode').value;
    const given = [mode ? `/VM=${mode}` : '', $('big').checked ? '/BIG' : ''];
    const [argument, options] = commandLine === undefined ?
      [name, given.filter((o) => o).join(' ')] : ['', commandLine];
    running = true;
    status(`Editing ${name}.${fonts.note}`);
    document.body.classList.add('text');
    focusKeys();
    Module.ccall('kdj_run', null, ['string', 'string', 'string'],
      [argument, options, fonts.list], {async: true});
    layout();
  }

  function openFile(file) {
    if (!file) return;
    file.arrayBuffer().then((b) => openFont(file.name, new Uint8Array(b)));
  }

  $('file').addEventListener('change', (e) => {
    openFile(e.target.files[0]);
    e.target.value = '';
  });
  $('sample').addEventListener('click', async () => {
    const r = await fetch('fonts/SAMPLE16.FNT');
    openFont('SAMPLE16.FNT', new Uint8Array(await r.arrayBuffer()));
  });
  $('again').addEventListener('click', () => $('file').click());
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files.length) openFile(e.dataTransfer.files[0]);
  });
  document.addEventListener('click', (e) => {
    if (running && e.target === document.body) focusKeys();
  });

  window.addEventListener('beforeunload', (e) => {
    for (const entry of offered.values()) {
      if (!entry.downloaded) {
        e.preventDefault();
        e.returnValue = '';
        return;
      }
    }
  });
  window.addEventListener('resize', layout);
  if (window.matchMedia) {
    const watchRatio = () => {
      window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`)
        .addEventListener('change', () => { layout(); watchRatio(); }, {once: true});
    };
    watchRatio();
  }

  function ready() {
    if (!runtimeReady || !fontIndex) return;
    status('Choose a font file, drop one here, or open the sample font.');
    document.body.classList.add('ready');
    window.kdjPage.readyAt = performance.now();
    layout();
  }

  fetch('fonts/fonts.json').then((r) => r.json()).then((index) => {
    fontIndex = index;
    // The text screen's fonts are needed by every font: fetch them now.
    prefetch(index.single[0]).catch(() => {});
    prefetch(index.double['16x16']).catch(() => {});
    ready();
  });

  // For scripts and tests: the screen as the program shows it (one byte a dot, 1 lit), the
  // visible canvas's scale, and how many beeps were heard.
  window.kdjPage = {
    screen() {
      const data = sourceCtx.getImageData(0, 0, WIDTH, HEIGHT).data;
      const dots = new Uint8Array(WIDTH * HEIGHT);
      for (let i = 0; i < dots.length; ++i) dots[i] = data[i * 4] > 0x80 ? 1 : 0;
      return dots;
    },
    scale: () => scale,
    heard: () => heard,
    running: () => running,
    // The program has taken every key and waits for more: in a read that waits, or polling
    // again and again with nothing new to draw (a single poll may be a flush of the
    // keyboard in the middle of its work).
    idle: () => !running ||
      (waiter !== null && !Module._kdj_keys_pending() && (waitingRead || quietPolls >= 3)),
    open: (name, bytes, commandLine) => openFont(name, bytes, commandLine),
  };
})();
