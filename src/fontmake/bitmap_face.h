// Bitmap fonts of other formats (BDF, PCF) as data, and their placement on a FONTX2 cell.
//
// A glyph is its own box (BBX): width x height dots, offset from the origin on the baseline,
// rows top to bottom, (width + 7) / 8 bytes a row, bit 7 the leftmost dot. The font's cell is
// its pixel size high and its glyphs' advance wide; the boxes may be tight or full-cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "result/result.h"

namespace fontmake {

struct BitmapGlyph {
  int32_t encoding = -1;                                  // as the font codes it; -1 unencoded
  int advance = 0;                                        // DWIDTH
  int width = 0, height = 0, x_offset = 0, y_offset = 0;  // BBX
  std::string rows;
};

struct BitmapFace {
  std::string registry;  // CHARSET_REGISTRY-CHARSET_ENCODING, upper case: "JISX0208.1983-0"
  std::string family;    // FAMILY_NAME, or empty
  int pixel_size = 0;    // the cell height
  int ascent = 0, descent = 0;
  std::vector<BitmapGlyph> glyphs;
  bool keeps_coding = false;  // the image of a FONTX2 file: a font made of it alone is coded alike
};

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
};

// Draws one glyph into a zeroed pattern of the placement's size.
void place(const BitmapGlyph& glyph, const Placement& placement, std::string& pattern,
           PlacementNotes& notes);

}  // namespace fontmake
