// The help: the key guide (docs/keys.md, made into help.html when the page is built), over
// the page; and the line that greets a first visit.
import {$, versioned} from './ui.js';

export function wireHelp(afterClose) {
  const dialog = $('help');
  let loaded = null;
  $('help-button').addEventListener('click', async () => {
    loaded = loaded || fetch(versioned('help.html')).then((r) => {
      if (!r.ok) throw new Error(`The page's file help.html is missing (the server answered ${r.status}).`);
      return r.text();
    });
    try {
      $('help-text').innerHTML = await loaded;
    } catch (e) {
      loaded = null;
      $('help-text').textContent = e.message;
    }
    dialog.showModal();
  });
  dialog.addEventListener('close', afterClose);

  const first = $('first-visit');
  const done = () => {
    first.hidden = true;
    try {
      localStorage.setItem('kdj-visited', '1');
    } catch (e) {
      // No storage: the line comes again next time.
    }
  };
  let visited = false;
  try {
    visited = localStorage.getItem('kdj-visited') === '1';
  } catch (e) {
    visited = false;
  }
  first.hidden = visited;
  $('first-visit-done').addEventListener('click', done);
  return done;
}
