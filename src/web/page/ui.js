// What every part of the page uses: elements by id and the status line.
export const $ = (id) => document.getElementById(id);

// The status line's texts, the latest last (for scripts and tests).
export const said = [];

export function status(text) {
  $('status').textContent = text;
  said.push(text);
  if (said.length > 50) said.shift();
}

// A size in bytes as people read it.
export function bytesText(n) {
  return n < 10000 ? `${n} bytes` : `${Math.round(n / 1024).toLocaleString('en')} KB`;
}

// The URL of one of the page's files as index.html's import map names it, FILE?v=HASH (a
// hash of its contents, so that a browser may keep it for good), or FILE where the map does
// not name it.
let versions = null;
export function versioned(name) {
  if (!versions) {
    const map = document.querySelector('script[type="importmap"]');
    versions = (map && JSON.parse(map.textContent).imports) || {};
  }
  return versions[`./${name}`] || name;
}
