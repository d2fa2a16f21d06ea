// Turns the key guide (docs/keys.md) into the web page's help (an HTML fragment), so that the
// page's help says what the guide says: headings, paragraphs, lists, tables, code and links
// (links within the guide stay within the help; others keep their text).
//   node tools/keys_html.mjs docs/keys.md OUT.html
import fs from 'node:fs';

const escape = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

export function slug(text) {
  return text.toLowerCase().replace(/`/g, '').replace(/[^\p{L}\p{N} _-]/gu, '').trim()
    .replace(/ /g, '-');
}

function inline(text) {
  let out = '';
  const pattern = /`([^`]+)`|\[([^\]]+)\]\(([^)]+)\)|\*\*([^*]+)\*\*/g;
  let at = 0;
  for (const m of text.matchAll(pattern)) {
    out += escape(text.slice(at, m.index));
    if (m[1] !== undefined) out += `<code>${escape(m[1])}</code>`;
    else if (m[2] !== undefined) {
      out += m[3].startsWith('#') ? `<a href="#help-${escape(m[3].slice(1))}">${inline(m[2])}</a>` : inline(m[2]);
    } else out += `<strong>${inline(m[4])}</strong>`;
    at = m.index + m[0].length;
  }
  return out + escape(text.slice(at));
}

const cells = (line) => line.trim().replace(/^\||\|$/g, '').split('|').map((c) => c.trim());

export function toHtml(markdown) {
  const lines = markdown.replace(/\r/g, '').split('\n');
  const out = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (!line.trim()) {
      ++i;
    } else if (/^#{1,6} /.test(line)) {
      const level = line.indexOf(' ');
      const text = line.slice(level + 1).trim();
      out.push(`<h${level + 1} id="help-${escape(slug(text))}">${inline(text)}</h${level + 1}>`);
      ++i;
    } else if (line.startsWith('|')) {
      const head = cells(line);
      i += 2;  // the header and the separator
      const rows = [];
      while (i < lines.length && lines[i].startsWith('|')) rows.push(cells(lines[i++]));
      out.push(`<table><thead><tr>${head.map((c) => `<th>${inline(c)}</th>`).join('')}</tr></thead><tbody>` +
        rows.map((r) => `<tr>${r.map((c) => `<td>${inline(c)}</td>`).join('')}</tr>`).join('') +
        '</tbody></table>');
    } else if (/^(- |\d+\. )/.test(line)) {
      const ordered = !line.startsWith('- ');
      const items = [];
      while (i < lines.length && /^(- |\d+\. )/.test(lines[i])) {
        let item = lines[i++].replace(/^(- |\d+\. )/, '');
        while (i < lines.length && /^ {2,}\S/.test(lines[i])) item += ` ${lines[i++].trim()}`;
        items.push(`<li>${inline(item)}</li>`);
      }
      const tag = ordered ? 'ol' : 'ul';
      out.push(`<${tag}>${items.join('')}</${tag}>`);
    } else {
      const para = [];
      while (i < lines.length && lines[i].trim() && !/^(#{1,6} |\||- |\d+\. )/.test(lines[i])) {
        para.push(lines[i++].trim());
      }
      out.push(`<p>${inline(para.join(' '))}</p>`);
    }
  }
  return `${out.join('\n')}\n`;
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split('/').pop())) {
  const [from, to] = process.argv.slice(2);
  fs.writeFileSync(to, toHtml(fs.readFileSync(from, 'utf8')));
}
