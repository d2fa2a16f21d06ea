// For scripts and tests (window.kdjPage): the screen as the program shows it (one byte a dot,
// 1 lit), the canvas's scale, the beeps heard, the status line's texts, the program's state
// and the files it wrote.
import {store} from './store.js';
import {said} from './ui.js';

export function installHooks({screen, sound, program, files, open}) {
  window.kdjPage = {
    screen: () => screen.dots(),
    scale: () => screen.scale,
    heard: () => sound.heard,
    said: () => [...said],
    audio: () => sound.state(),
    draws: () => screen.draws,
    drawnAt: () => screen.drawnAt,
    polls: () => program.polls,
    running: () => program.running,
    idle: () => program.idle(),
    open,
    // The bytes of a file the program wrote, as offered for download.
    fileBytes: (name) => files.entries.get(name).bytes,
    // Resolves once every change asked of the work kept in the browser has been made.
    stored: () => store.settled().then(() => true),
    // Resolves once every write into the user's disk asked for has been made (or failed).
    diskWritten: () => files.diskWrites.then(() => true),
    // A file of the folder the program runs in, and the names there.
    runFile: (name) => program.FS.readFile(`${program.FS.cwd()}/${name}`),
    runFiles: () => program.FS.readdir(program.FS.cwd()).filter((n) => n !== '.' && n !== '..'),
    // The folders of the runs whose files the page holds.
    runFolders: () => program.FS.readdir('/work').filter((n) => n !== '.' && n !== '..'),
    readyAt: null,  // performance.now() when the page was ready for a font
  };
}
