// The page around the program: opens a font into the program's files, runs the program on
// it, shows its screen, feeds it input, plays its beeps, offers the files it writes and keeps
// them in the browser, and offers kdj-font's tools for the open font. Nothing leaves the
// browser.
import {DriverFonts} from './fonts.js';
import {Files} from './files.js';
import {wireHelp} from './help.js';
import {installHooks} from './hooks.js';
import {explain} from './messages.js';
import {Input} from './input.js';
import {POWERED_OFF, Program} from './program.js';
import {Screen} from './screen.js';
import {Sound} from './sound.js';
import {Tabs} from './tabs.js';
import {Tools} from './tools.js';
import {$, status, versioned} from './ui.js';

const screen = new Screen();
const sound = new Sound();
const fonts = new DriverFonts();
let input = null;
let runCount = 0;
let current = null;  // the run: {name, path, dir, bytes (as opened)}
let wasGraphics = false;

const files = new Files(() => input && input.focusKeys());
const tabs = new Tabs((name) => status(`${name} is open in another tab of this page too: each ` +
  'tab edits its own copy, and its downloads hold only its own changes.'));
const program = new Program({
  output: (text) => screen.appendText(text),
  mode: (graphics) => {
    screen.showMode(graphics);
    if (graphics) {
      wasGraphics = true;
      showScreen();
    }
  },
  draw: (...args) => screen.draw(...args),
  play: (tones) => sound.play(tones),
  written(path) {
    let bytes;
    try {
      bytes = program.FS.readFile(path);
    } catch (e) {
      return;  // gone again
    }
    files.written(path, bytes);
    if (current && path === current.path) tools.fontChanged();
  },
  ended(code) {
    tabs.ended();
    document.body.classList.remove('graphics', 'running');
    document.body.classList.add('text');
    $('ended').hidden = false;
    input.showFocus();
    // A program that ends before its screen opens ends on a message: say which.
    if (code === POWERED_OFF) {
      status(`${current.name}: the editor was ended; what it had written is kept.`);
      return;
    }
    const outcome = screen.text.textContent.trim().split('\n').pop().trim();
    const message = !wasGraphics && outcome ? ` with the message "${outcome}"` : '';
    status(`${current.name}: the program has ended${message} (exit code ${code}).${current.why}`);
  },
});
const tools = new Tools(program, () => current);

// Where the screen and the dock under it fill the window, the chrome above is scrolled away.
function showScreen() {
  const box = $('screen-area').getBoundingClientRect();
  const room = window.innerHeight - $('dock').offsetHeight;
  if (box.bottom > room || box.top < 0) window.scrollTo(0, window.scrollY + box.top);
}

// Starts the program on a font. commandLine: what it is started with instead of the name and
// the video mode. The name reaches the program as one argument, exactly as the file is named.
// Resolves to whether the program was started.
// handle: the file on the user's disk it came from (File System Access), written back at
// each write.
async function openFont(name, bytes, commandLine, restored = [], handle = null) {
  if (!program.module || !fonts.index) return false;
  if (program.running) {
    status('A font is open: end the program (Esc) before opening another.');
    return false;
  }
  visited();
  const shape = program.shape(bytes);
  const big = $('big').checked;
  const what = explain(name, shape, bytes, big);
  let driver;
  try {
    driver = await fonts.forFont(program.FS, shape, big);
  } catch (e) {
    status(e.message);
    return false;
  }
  // The run before leaves nothing behind: its files are offered from their own copies.
  if (current) removeRun(current.dir);
  const dir = `/work/${++runCount}`;
  program.FS.mkdir(dir);
  program.FS.writeFile(`${dir}/${name}`, bytes);
  program.FS.chdir(dir);
  current = {name, path: `${dir}/${name}`, dir, bytes, shape, why: what ? ` ${what}` : ''};
  wasGraphics = false;
  input.font = {width: shape.width || 16, height: shape.height || 16};
  files.startRun(name, handle);
  // Restored work is offered and kept again at once, the font as it was restored.
  for (const f of restored) {
    const path = `${dir}/${f.name}`;
    if (f.name !== name) program.FS.writeFile(path, f.bytes);
    files.written(path, f.bytes, f.changed);
  }
  screen.clearText();
  $('ended').hidden = true;
  const mode = $('mode').value;
  const coding = $('coding').value;
  const given = [mode ? `/VM=${mode}` : '', big ? '/BIG' : '', coding ? `/${coding}` : ''];
  const [argument, options] = commandLine === undefined ?
    [name, given.filter((o) => o).join(' ')] : ['', commandLine];
  document.body.classList.add('text', 'running');
  const back = handle ? ` Each write goes back into ${name} on your disk.` : '';
  status(what ? `${what} Starting the editor on it.${back}` : `Editing ${name}.${driver.note}${back}`);
  program.run(argument, options, driver.list);
  tabs.opened(name);
  input.focusKeys();
  input.showFocus();
  tools.fontOpened();
  screen.layout();
  return true;
}

function removeRun(dir) {
  const FS = program.FS;
  try {
    FS.chdir('/work');  // a folder in use is not removed
    for (const name of FS.readdir(dir)) if (name !== '.' && name !== '..') FS.unlink(`${dir}/${name}`);
    FS.rmdir(dir);
  } catch (e) {
    // Already gone.
  }
}

function openFile(file) {
  if (file) file.arrayBuffer().then((b) => openFont(file.name, new Uint8Array(b)));
}

// Where the browser lets the page write a file the user picked (File System Access), the font
// is opened from a file of the disk and each write of the program goes back into it.
async function pickFont() {
  let handle;
  try {
    [handle] = await window.showOpenFilePicker({id: 'kdj-font'});
  } catch (e) {
    return;  // cancelled
  }
  const file = await handle.getFile();
  let writable = false;
  try {
    writable = await handle.requestPermission({mode: 'readwrite'}) === 'granted';
  } catch (e) {
    writable = false;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (!writable) status(`${file.name} may not be written: its changes are offered for download.`);
  openFont(file.name, bytes, undefined, [], writable ? handle : null);
}

let visited = () => {};

function wire() {
  visited = wireHelp(() => input && input.focusKeys());
  $('file').addEventListener('click', (e) => {
    if (!window.showOpenFilePicker) return;
    e.preventDefault();
    pickFont();
  });
  $('file').addEventListener('change', (e) => {
    openFile(e.target.files[0]);
    e.target.value = '';
  });
  $('sample').addEventListener('click', async () => {
    const r = await fetch(versioned('fonts/SAMPLE16.FNT'));
    openFont('SAMPLE16.FNT', new Uint8Array(await r.arrayBuffer()));
  });
  $('again').addEventListener('click', () => $('file').click());
  $('scale').addEventListener('change', (e) => screen.setChoice(e.target.value));
  $('zoom').addEventListener('pointerdown', (e) => e.preventDefault());  // the editor keeps the keys
  $('zoom').addEventListener('click', (e) => {
    const on = e.target.getAttribute('aria-pressed') !== 'true';
    e.target.setAttribute('aria-pressed', String(on));
    const m = program.contract.magnifier;
    const font = input.font;
    screen.setZoom(on ? {x: m.x, y: m.y, cell: program.magnifierCell(font.width, font.height)} : null);
    input.focusKeys();
  });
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
  window.addEventListener('beforeunload', (e) => {
    if (program.running || files.undownloaded()) {
      e.preventDefault();
      e.returnValue = '';
    }
  });
}

installHooks({screen, sound, program, files, open: (...args) => openFont(...args)});

async function start() {
  wire();
  try {
    await Promise.all([program.load(), fonts.load()]);
  } catch (e) {
    status(e.message);
    return;
  }
  input = new Input(program, screen, sound);
  tools.wire(openFont, fonts);
  status('Choose a font file, drop one here, open the sample font, or make a new font.');
  document.body.classList.add('ready');
  window.kdjPage.readyAt = performance.now();
  screen.layout();
  files.offerKept((work, font) => openFont(font.name, font.bytes, undefined, work.files));
}

start();
