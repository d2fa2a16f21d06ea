// Names each file of the web page's folder whose contents change from build to build with its
// contents: index.html's import map sends every module and every file the page fetches to
// FILE?v=HASH (a hash of FILE), and its own links ask for those URLs, so that a server may let
// browsers keep them for good. index.html and replay.html, the pages people open, keep their
// plain names and are asked for again.
//   node tools/version_web.mjs DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
const PAGES = new Set(['index.html', 'replay.html']);

function files(sub = '') {
  return fs.readdirSync(path.join(dir, sub), {withFileTypes: true}).flatMap((e) => {
    const name = sub ? `${sub}/${e.name}` : e.name;
    if (e.isDirectory()) return files(name);
    return /\.(gz|br)$/.test(name) || PAGES.has(name) ? [] : [name];
  });
}

const versions = {};
for (const name of files().sort()) {
  const hash = crypto.createHash('sha256').update(fs.readFileSync(path.join(dir, name)))
    .digest('hex').slice(0, 16);
  versions[`./${name}`] = `./${name}?v=${hash}`;
}

const index = path.join(dir, 'index.html');
let html = fs.readFileSync(index, 'utf8');
const map = JSON.stringify({imports: versions}, null, 1);
html = html.replace(/<script type="importmap">[^]*?<\/script>/,
  `<script type="importmap">\n${map}\n</script>`);
// The page's own links: href="FILE" and src="FILE" of a file versioned above.
html = html.replace(/\b(href|src)="([^"?#:]+)(\?v=[0-9a-f]+)?"/g, (all, attribute, name) => {
  const versioned = versions[`./${name}`];
  return versioned ? `${attribute}="${versioned.slice(2)}"` : all;
});
fs.writeFileSync(index, html);
