// The files the program writes: each offered for download as soon as it is complete, listed
// once with its latest bytes, the latest one also in the bar beside the screen, and kept in
// the browser until downloaded, so that a reload offers them back.
import {store, ago} from './store.js';
import {$, bytesText, status} from './ui.js';

// The name a display library takes for a rebuilt file: NAME.NEW as NAME-NEW.FNT.
export function fontName(name) {
  const m = /^(.*)\.(NEW|NW1)$/i.exec(name);
  return m ? `${m[1]}-${m[2].toUpperCase()}.FNT` : null;
}

function link(name, url, text, onClick) {
  const a = document.createElement('a');
  a.className = 'download';
  a.href = url;
  a.download = name;
  a.textContent = text;
  a.addEventListener('click', onClick);
  return a;
}

const lockName = (id) => `kdj-work-${id}`;

export class Files {
  constructor(onDownload) {
    this.onDownload = onDownload;  // after a click on a download
    this.entries = new Map();      // name -> {name, bytes, url, downloaded, changed, item}
    this.work = null;              // the current run's work as stored
    // The user's disk (File System Access), where the font was opened from a file of it: the
    // font's file, and the folder for the program's other files once the user grants one.
    this.disk = null;              // {font, file, folder}
    this.diskWrites = Promise.resolve();
    // A press on the download beside the screen leaves the keyboard with the editor: were
    // the focus to move, the bar's text would change and move the button under the pointer.
    $('latest').addEventListener('pointerdown', (e) => e.preventDefault());
  }

  // A new run of the program on `font` in its own folder. Its work is held by this tab as
  // long as the tab is open (a lock of its name), so that no other tab offers or discards it.
  startRun(font, handle = null) {
    this.work = {id: `${Date.now()}-${Math.random().toString(36).slice(2)}`, font, files: [], changed: 0};
    this.disk = handle ? {font, file: handle, folder: null} : null;
    if (navigator.locks) navigator.locks.request(lockName(this.work.id), () => new Promise(() => {}));
  }

  // The program wrote the file at `path`: offer its bytes as they are now, under its name
  // (one entry a name, whichever run wrote it). changed: when it was written (a restored
  // file keeps the time of its last write).
  written(path, bytes, changed = Date.now()) {
    const name = path.slice(path.lastIndexOf('/') + 1);
    let entry = this.entries.get(name);
    if (!entry) {
      entry = {name, item: document.createElement('li')};
      this.entries.set(name, entry);
      $('files').appendChild(entry.item);
      $('files-box').hidden = false;
    }
    if (entry.url) URL.revokeObjectURL(entry.url);
    entry.bytes = bytes;
    entry.url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    entry.downloaded = false;
    entry.changed = changed;
    entry.onDisk = false;
    this.render(entry);
    this.showLatest(entry);
    this.keep(entry);
    if (this.disk) {
      this.toDisk(entry);
    } else {
      status(`Wrote ${entry.name} (${bytesText(bytes.length)}): download it with the button under the screen.`);
    }
  }

  // Writes a file the program wrote into the user's disk: the font into its own file, another
  // file into the folder beside it once the user has granted it (until then a button asks).
  // The copy kept in the browser goes once the disk holds every file's latest bytes.
  toDisk(entry) {
    const disk = this.disk;
    const own = entry.name === disk.font;
    if (!own && !disk.folder) {
      this.askFolder(entry);
      status(`Wrote ${entry.name} (${bytesText(entry.bytes.length)}): download it, or write it ` +
        `beside ${disk.font} on your disk with the button under the screen.`);
      return;
    }
    const bytes = entry.bytes;
    status(`Writing ${entry.name} into ${own ? 'its file' : `the folder of ${disk.font}`} on your disk…`);
    this.diskWrites = this.diskWrites.then(async () => {
      try {
        const file = own ? disk.file : await disk.folder.getFileHandle(entry.name, {create: true});
        const out = await file.createWritable();
        await out.write(bytes);
        await out.close();
      } catch (e) {
        status(`${entry.name} could not be written on your disk (${e.message}): download it with ` +
          'the button under the screen.');
        return;
      }
      if (entry.bytes !== bytes) return;  // written again meanwhile: that write follows
      entry.onDisk = entry.downloaded = true;
      this.render(entry);
      status(`Wrote ${entry.name} (${bytesText(bytes.length)}) into ` +
        `${own ? 'its file' : `the folder of ${disk.font}`} on your disk.`);
      this.forgetIfSafe();
    });
  }

  // A button beside the download: the folder of the font, granted by the user, takes the
  // program's other files from then on.
  askFolder(entry) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = `Write ${entry.name} beside ${this.disk.font}…`;
    button.addEventListener('click', async () => {
      const disk = this.disk;
      try {
        disk.folder = await window.showDirectoryPicker({mode: 'readwrite', startIn: disk.file});
      } catch (e) {
        return;  // not granted: the download stays
      }
      button.remove();
      for (const e of this.entries.values()) if (!e.onDisk && e.name !== disk.font) this.toDisk(e);
    });
    $('latest').append(button);
  }

  render(entry) {
    const note = document.createElement('span');
    const described = () => {
      const state = entry.onDisk ? 'on your disk' : entry.downloaded ? 'downloaded' : 'not downloaded yet';
      note.textContent = ` (${bytesText(entry.bytes.length)}, ${state})`;
    };
    const clicked = () => this.downloaded(entry);
    entry.item.replaceChildren(link(entry.name, entry.url, entry.name, clicked));
    const other = fontName(entry.name);
    if (other) entry.item.append(' ', link(other, entry.url, `as ${other}`, clicked));
    entry.item.append(note);
    described();
  }

  showLatest(entry) {
    const box = $('latest');
    const clicked = () => this.downloaded(entry);
    box.replaceChildren(link(entry.name, entry.url, `Download ${entry.name}`, clicked));
    const other = fontName(entry.name);
    if (other) box.append(link(other, entry.url, `as ${other}`, clicked));
    box.hidden = false;
  }

  downloaded(entry) {
    entry.downloaded = true;
    this.render(entry);
    this.forgetIfSafe();
    setTimeout(this.onDownload);
  }

  // What is downloaded or on the disk is safe: the browser keeps only what is not.
  forgetIfSafe() {
    if (this.work && [...this.entries.values()].every((e) => e.downloaded)) {
      store.remove(this.work.id).catch(() => {});
    }
  }

  keep(entry) {
    if (!this.work) return;
    const files = this.work.files.filter((f) => f.name !== entry.name);
    files.push({name: entry.name, bytes: entry.bytes, changed: entry.changed});
    this.work.files = files;
    this.work.changed = Math.max(...files.map((f) => f.changed));
    store.put(this.work).catch((e) => console.warn('kdj: the work could not be kept:', e));
  }

  // Whether a written file has not been downloaded since it last changed.
  undownloaded() {
    return [...this.entries.values()].some((e) => !e.downloaded);
  }

  // Offers the work kept from earlier visits: restore (its files offered again, and its font
  // opened) or discard.
  async offerKept(open) {
    let works;
    let live = new Set();
    try {
      works = await store.all();
      if (navigator.locks) live = new Set((await navigator.locks.query()).held.map((l) => l.name));
    } catch (e) {
      works = [];
    }
    const box = $('kept');
    for (const work of works.sort((a, b) => b.changed - a.changed)) {
      // The work of a tab still open is that tab's.
      if (!work.files.length || live.has(lockName(work.id))) continue;
      const item = document.createElement('p');
      const font = work.files.find((f) => f.name === work.font) || work.files[0];
      const others = work.files.filter((f) => f !== font).map((f) => f.name);
      item.append(`${font.name}${others.length ? ` (and ${others.join(', ')})` : ''}, changed ${ago(work.changed)}: `);
      const restore = document.createElement('button');
      restore.type = 'button';
      restore.textContent = 'restore';
      const discard = document.createElement('button');
      discard.type = 'button';
      discard.textContent = 'discard';
      // The entry goes from the list only once the browser no longer holds the work, so
      // that a reload after it has gone never offers the work again.
      const drop = async () => {
        restore.disabled = discard.disabled = true;
        await store.remove(work.id).catch(() => {});
        item.remove();
        box.hidden = !box.querySelector('p');
      };
      restore.addEventListener('click', async () => {
        await drop();
        open(work, font);
      });
      discard.addEventListener('click', async () => {
        await drop();
        status(`Discarded the work on ${font.name}.`);
      });
      item.append(restore, ' / ', discard);
      box.append(item);
      box.hidden = false;
    }
    document.body.classList.add('kept-offered');
  }
}
