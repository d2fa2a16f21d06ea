/*
 * Wraps patterns that already fill a whole cell, from a FONTX2 font or a headerless file, as a
 * BitmapFace, so that they can be indexed and placed like the glyphs of other bitmap formats.
 */
#include "fontmake/formats.h"

#include "fontmake/code_space.h"
#include "fontmake/drawing.h"

namespace fontmake {

namespace {

BitmapGlyph cell_glyph(int32_t code, int width, int height, std::string_view bytes) {
  BitmapGlyph g;
  g.encoding = code;
  g.advance = g.width = width;
  g.height = height;
  // Copied, so the glyph does not depend on the buffer it was cut from.
  g.rows.assign(bytes.data(), bytes.size());
  return g;
}

}  // namespace

BitmapFace fontx_face(const fontx::Font& font, bool unicode_codes) {
  BitmapFace face;
  face.coding = !font.double_byte() ? FaceCoding::fontx_bytes
                : unicode_codes     ? FaceCoding::fontx_unicode
                                    : FaceCoding::fontx_shift_jis;
  face.family = font.name;
  face.pixel_size = face.ascent = font.height;
  std::vector<uint16_t> codes = font.codes();
  for (size_t i = 0; i < codes.size(); ++i)
    face.glyphs.push_back(cell_glyph(codes[i], font.width, font.height, font.glyph(i)));
  return face;
}

FaceReading read_raw(std::string_view bytes, int width, int height) {
  size_t size = fontx::glyph_size(width, height);
  std::vector<uint16_t> codes;
  BitmapFace face;
  // Only the length tells the two kinds apart, so it must match exactly: at 8x16, with 16 bytes a
  // glyph, 4096 bytes are a single-byte font and 141376 a Shift-JIS grid. The test of size keeps
  // an empty input from matching when the glyph size is 0.
  if (size && bytes.size() == size * fontx::kSingleByteGlyphs) {
    face.coding = FaceCoding::fontx_bytes;
    for (uint16_t c = 0; c < 256; ++c) codes.push_back(c);
  } else if (size && bytes.size() == size * shift_jis_grid().size()) {
    face.coding = FaceCoding::fontx_shift_jis;
    codes = shift_jis_grid();
  } else {
    return result::error(FaceError::wrong_length, raw_length_message(bytes.size(), width, height));
  }
  face.pixel_size = face.ascent = height;
  for (size_t i = 0; i < codes.size(); ++i)
    face.glyphs.push_back(cell_glyph(codes[i], width, height, bytes.substr(i * size, size)));
  return FaceRead{std::move(face), {}};
}

std::string raw_length_message(uint64_t length, int width, int height) {
  return std::to_string(length) + " bytes is neither 256 nor 8836 glyphs of " +
         std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace fontmake
