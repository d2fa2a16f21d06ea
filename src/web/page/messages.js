// What a file is, in words for people, from its shape as the FONTX2 library reads it: said
// before the program opens a file that it will refuse or take otherwise than its owner may
// expect. '' for a font the editor opens as it is. big: the box for /BIG is ticked.
export function explain(name, shape, bytes, big = false) {
  const size = `${shape.width} x ${shape.height}`;
  if (shape.length === 0) return `${name} is empty: not a FONTX2 file.`;
  if (!shape.has_signature) {
    const headerless = shape.shapes.filter((s) => !s.double_byte);
    if (headerless.length) {
      return `${name} has no FONTX2 header: the editor takes it as a headerless font of 256 ` +
        `glyphs (${headerless.map((s) => `${s.width} x ${s.height}`).join(' or ')}).`;
    }
    const png = bytes.length >= 8 && [0x89, 0x50, 0x4e, 0x47].every((b, i) => bytes[i] === b);
    return `${name} is not a FONTX2 file${png ? ' (it is a PNG image)' : ''}: ` +
      'it does not begin with "FONTX2".';
  }
  if (!shape.has_header) return `${name} is a FONTX2 file cut short inside its header.`;
  if (shape.width === 0 || shape.height === 0) return `${name} is a FONTX2 file of ${size} dots: no glyphs.`;
  const most = big ? shape.editor_big_max : shape.editor_max;
  if (shape.width > most || shape.height > most) {
    const fits = shape.width <= shape.editor_big_max && shape.height <= shape.editor_big_max;
    return `${name} is a ${size} font: the editor opens glyphs of up to ${most} x ${most} dots` +
      (fits ? `; tick "Glyphs up to ${shape.editor_big_max} dots" for larger ones.` : '.');
  }
  return '';
}
