// Bitmap fonts of other formats (BDF, PCF) as data: each glyph its own box (BBX), width x
// height dots, offset from the origin on the baseline, rows top to bottom, (width + 7) / 8
// bytes a row, bit 7 the leftmost dot. The font's cell is its pixel size high and its
// glyphs' advance wide; the boxes may be tight or full-cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glyphs {

// Boxes, advances and offsets beyond this are not glyphs of any FONTX2 cell.
constexpr int kMaxGlyphDots = 1024;

struct BitmapGlyph {
  int32_t encoding = -1;                                  // as the font codes it; -1 unencoded
  int advance = 0;                                        // DWIDTH
  int width = 0, height = 0, x_offset = 0, y_offset = 0;  // BBX
  std::string rows;
};

// What a face's glyph encodings are: codes of the charset its registry names (a BDF, a PCF),
// or codes as FONTX2 files have them (a FONTX2 file, a sheet, a raw or text font): Shift-JIS,
// bytes, or Unicode code points as the files of some display libraries hold them.
enum class FaceCoding : uint8_t { registry, fontx_shift_jis, fontx_bytes, fontx_unicode };

struct BitmapFace {
  FaceCoding coding = FaceCoding::registry;
  std::string registry;  // CHARSET_REGISTRY-CHARSET_ENCODING, upper case: "JISX0208.1983-0"
  std::string family;    // FAMILY_NAME, or empty
  int pixel_size = 0;    // the cell height
  int ascent = 0, descent = 0;
  std::vector<BitmapGlyph> glyphs;
  bool keeps_coding = false;  // the image of a FONTX2 file: a font made of it alone is coded alike
};

}  // namespace glyphs
