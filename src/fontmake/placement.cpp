/*
 * Works out where a face's baseline falls on a cell and copies glyph dots there, cutting off and
 * noting what falls outside.
 */
#include "fontmake/placement.h"

namespace fontmake {

Placement natural_placement(const BitmapFace& face, int width, int height) {
  int line = face.ascent + face.descent;
  if (line <= 0) line = face.pixel_size;
  // Ascent 14 and descent 2 on a cell 19 high give 14 - (16 - 19) / 2 = 15, as the division rounds
  // toward zero.
  int ascent = face.ascent + face.descent > 0 ? face.ascent : face.pixel_size;
  // As the font driver places bitmap fonts on a cell of another height.
  return {width, height, ascent - (line - height) / 2};
}

void place(const BitmapGlyph& glyph, const Placement& placement, std::string& pattern,
           PlacementNotes& notes) {
  if (glyph.advance != placement.width) ++notes.other_width;
  int stride = (placement.width + 7) / 8;
  int glyph_stride = (glyph.width + 7) / 8;
  // With baseline 14, a glyph 10 high at y_offset -2 starts at row 6 and ends at row 15.
  int top = placement.baseline - (glyph.y_offset + glyph.height);
  bool clipped = false;
  for (int row = 0; row < glyph.height; ++row) {
    int y = top + row;
    for (int column = 0; column < glyph.width; ++column) {
      size_t at = static_cast<size_t>(row) * glyph_stride + column / 8;
      // Rows shorter than the glyph's size claims read as blank dots.
      if (at >= glyph.rows.size()) continue;
      if (!((static_cast<uint8_t>(glyph.rows[at]) >> (7 - column % 8)) & 1)) continue;
      int x = glyph.x_offset + column;
      if (x < 0 || y < 0 || x >= placement.width || y >= placement.height) {
        clipped = true;
        continue;
      }
      pattern[static_cast<size_t>(y) * stride + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  if (clipped) ++notes.clipped;
}

}  // namespace fontmake
