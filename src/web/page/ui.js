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
