// Bitmap fonts of other formats (BDF, PCF; glyphs/bitmap_face.h) as the readers here give them
// back, and placed on a FONTX2 cell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glyphs/bitmap_face.h"
#include "result/result.h"

namespace fontmake {

using glyphs::BitmapFace;
using glyphs::BitmapGlyph;
using glyphs::FaceCoding;

// A face as a reader took it from a file, with what the reading passed over.
struct FaceRead {
  BitmapFace face;
  std::vector<std::string> notes;  // one line each
};

// Why a file gives no face.
enum class FaceError : uint8_t {
  unreadable,    // the file cannot be read
  not_a_font,    // not a font FreeType can read
  not_bitmap,    // a font of outlines, not of bitmaps
  not_a_sheet,   // a PNG image without the layout kdj-font export writes
  malformed,     // a fault of its format (at a line, where it has lines)
  too_large,     // more than a reader takes
  bad_cell,      // a cell outside the 1..255 dots of FONTX2
  wrong_length,  // a headerless file of neither 256 nor 8836 glyphs
  no_glyphs,     // a font file that holds no glyphs
  no_memory,
  charset,  // a charset whose codes FONTX2 files cannot hold
};

using FaceReading = result::Result<FaceRead, FaceError>;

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
  std::string mapping;     // what mapped them when not the Unicode mapping: a charset's name
};

// Draws one glyph into a zeroed pattern of the placement's size.
void place(const BitmapGlyph& glyph, const Placement& placement, std::string& pattern,
           PlacementNotes& notes);

}  // namespace fontmake
