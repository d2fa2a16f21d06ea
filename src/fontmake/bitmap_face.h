// Bitmap fonts of other formats (BDF, PCF; glyphs/bitmap_face.h) placed on a FONTX2 cell.
#pragma once

#include <cstddef>
#include <string>

#include "glyphs/bitmap_face.h"

namespace fontmake {

using glyphs::BitmapFace;
using glyphs::BitmapGlyph;

// Where a face's glyphs land on a cell: the face's own baseline, moved to keep the glyphs
// centred when the cell is taller or shorter than the face.
struct Placement {
  int width = 0, height = 0;
  int baseline = 0;  // rows above it, from the cell's top
};
Placement natural_placement(const BitmapFace& face, int width, int height);

// What placing glyphs on a cell did to them.
struct PlacementNotes {
  size_t other_width = 0;  // advance differs from the cell's width: placed as they stand
  size_t clipped = 0;      // dots outside the cell were cut off
  size_t recoded = 0;      // glyphs that a mapping put under another code than their own
};

// Draws one glyph into a zeroed pattern of the placement's size.
void place(const BitmapGlyph& glyph, const Placement& placement, std::string& pattern,
           PlacementNotes& notes);

}  // namespace fontmake
