import {bytesText} from './ui.js';

// The first block of a double-byte font's stated table (its count byte's entries that lie in
// the file) that ends before it starts, as the editor looks for one: {index, first, last}.
function reversedBlock(bytes) {
  const stated = Math.min(bytes[17], Math.max(0, Math.floor((bytes.length - 18) / 4)));
  const word = (at) => bytes[at] | (bytes[at + 1] << 8);
  for (let i = 0; i < stated; ++i) {
    const [first, last] = [word(18 + 4 * i), word(20 + 4 * i)];
    if (last < first) return {index: i + 1, first, last};
  }
  return null;
}

const hex = (v) => `${v.toString(16).toUpperCase().padStart(4, '0')}h`;

// What a file is, in words for people, from its shape as the FONTX2 library reads it: said
// before the program opens a file that it will refuse or take otherwise than its owner may
// expect (read-only, say). '' for a font the editor opens as it is. big: the box for /BIG is
// ticked.
export function explain(name, shape, bytes, big = false) {
  const size = `${shape.width} x ${shape.height}`;
  const most = big ? shape.editor_big_max : shape.editor_max;
  if (shape.length === 0) return `${name} is empty: not a FONTX2 file.`;
  if (!shape.has_signature) {
    const headerless = shape.shapes.filter((s) => !s.double_byte);
    if (headerless.length) {
      return `${name} has no FONTX2 header: the editor takes it as a headerless font of 256 ` +
        `glyphs (${headerless.map((s) => `${s.width} x ${s.height}`).join(' or ')}).`;
    }
    const png = bytes.length >= 8 && [0x89, 0x50, 0x4e, 0x47].every((b, i) => bytes[i] === b);
    const what = `${name} is not a FONTX2 file${png ? ' (it is a PNG image)' : ''}: ` +
      'it does not begin with "FONTX2"';
    // The editor takes a file of 256 equal parts as a headerless font 8 dots wide.
    if (shape.length % 256 === 0 && shape.length / 256 > most) {
      return `${what}, and as a headerless font of 256 glyphs 8 dots wide its ` +
        `${bytesText(shape.length)} would make glyphs ${shape.length / 256} dots high, over the ` +
        `editor's ${most}: the editor refuses it as too large.`;
    }
    return `${what}.`;
  }
  if (!shape.has_header) return `${name} is a FONTX2 file cut short inside its header.`;
  if (shape.width === 0 || shape.height === 0) return `${name} is a FONTX2 file of ${size} dots: no glyphs.`;
  if (shape.width > most || shape.height > most) {
    const fits = shape.width <= shape.editor_big_max && shape.height <= shape.editor_big_max;
    return `${name} is a ${size} font: the editor opens glyphs of up to ${most} x ${most} dots` +
      (fits ? `; tick "Glyphs up to ${shape.editor_big_max} dots" for larger ones.` : '.');
  }
  if (shape.code_type !== 0) {
    const reversed = reversedBlock(bytes);
    if (reversed) {
      return `${name} has a FONTX2 header, but block ${reversed.index} of its block table ends ` +
        `before it starts (${hex(reversed.first)} to ${hex(reversed.last)}): the editor refuses ` +
        'it as no FONTX2 font (kdj-font check tells what else is wrong with it).';
    }
    if (shape.blocks !== shape.stored_count) {
      return `${name} opens read-only (" Readonly Mode "): its count byte says ` +
        `${shape.stored_count} blocks, but the file's length holds ${shape.blocks} (the count ` +
        'wrapped past 255), and one byte cannot hold that count to write it back.';
    }
    if (shape.table_entries < shape.blocks) {
      return `${name} opens read-only (" Readonly Mode "): its block table is cut short by the ` +
        'end of the file, so the editor writes nothing into it.';
    }
  }
  if (shape.expected_size > shape.length) {
    return `${name} opens read-only (" Readonly Mode "): it is ${shape.length} bytes, shorter ` +
      `than the ${shape.expected_size} its header and block table call for, so the editor ` +
      'writes nothing into it.';
  }
  return '';
}
