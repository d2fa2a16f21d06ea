// The work kept in the browser (IndexedDB), so that a reload or a closed tab loses nothing:
// for each run of the program, every file it wrote, as last written. Nothing leaves the
// browser.
const DB = 'kdj';
const STORE = 'work';

function open() {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(DB, 1);
    r.onupgradeneeded = () => r.result.createObjectStore(STORE, {keyPath: 'id'});
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });
}

async function transact(mode, act) {
  const db = await open();
  try {
    return await new Promise((resolve, reject) => {
      const t = db.transaction(STORE, mode);
      const r = act(t.objectStore(STORE));
      t.oncomplete = () => resolve(r && r.result);
      t.onerror = () => reject(t.error);
    });
  } finally {
    db.close();
  }
}

// Each operation starts when the one before it has completed, so they take effect in the
// order they were asked for (a put is never overtaken by the removal of the same work), and
// `settled` says when all that was asked has been done.
let last = Promise.resolve();
function queued(mode, act) {
  const done = last.then(() => transact(mode, act));
  last = done.catch(() => {});
  return done;
}

// A run's work: {id, font (the name it was started on), files: [{name, bytes, changed}],
// changed (the time of the last write)}.
export const store = {
  put: (work) => queued('readwrite', (s) => s.put(work)),
  remove: (id) => queued('readwrite', (s) => s.delete(id)),
  all: () => queued('readonly', (s) => s.getAll()),
  settled: () => last,
};

// "3 minutes ago" and the like.
export function ago(time, now = Date.now()) {
  const s = Math.max(0, Math.round((now - time) / 1000));
  const unit = (n, word) => `${n} ${word}${n === 1 ? '' : 's'} ago`;
  if (s < 60) return unit(s, 'second');
  if (s < 3600) return unit(Math.round(s / 60), 'minute');
  if (s < 86400) return unit(Math.round(s / 3600), 'hour');
  return unit(Math.round(s / 86400), 'day');
}
