// A PNG sheet of a font's glyphs: one bit a pixel, one cell a code, a one-dot gap around each
// cell. Single-byte fonts take 16 codes a row (16 rows); Shift-JIS fonts one JIS row of 94
// cells a row, for each JIS row (21h..7Eh) the font uses; fonts coded in Unicode 256 codes a
// row, one row for each high byte used. The layout is written into the PNG as text ("kdj-font
// layout"), with the font's name and blocks, so that the sheet reads back into the very file:
//   shift-jis cell 16x16 columns 94 rows 2121 ... 7E21 name 4A31362020202020 blocks 8140-817E ...
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fontx/font.h"
#include "result/result.h"

namespace fontx {

// The largest sheet export writes, and so the largest convert reads: pixels a side and in all.
constexpr int64_t kMaxSheetSide = int64_t{1} << 17;
constexpr int64_t kMaxSheetPixels = int64_t{1} << 31;

enum class SheetKind : uint8_t { single_byte, jis_grid, unicode_rows };

struct SheetLayout {
  SheetKind kind = SheetKind::single_byte;
  int columns = 16;
  std::vector<uint16_t> rows;           // the code of each row's first cell
  int cell_width = 0, cell_height = 0;  // the glyph size
  std::string name;                     // the 8 name bytes, or empty when not known
  std::vector<Block> blocks;            // a double-byte font's blocks (at most 255), or empty

  // The code of a cell, or nullopt (the JIS grid has no Shift-JIS code for some cells).
  std::optional<uint16_t> code_at(int column, int row) const;
  // The cell of a code, or nullopt when the sheet has no place for it.
  std::optional<std::pair<int, int>> cell_of(uint16_t code) const;
  // The "kdj-font layout" text: the name in hexadecimal, the blocks as hexadecimal ranges.
  std::string describe() const;
};

SheetLayout sheet_layout(const Font& font, bool unicode_codes);

// The glyphs code labels are drawn with: ASCII codes to patterns of width x height.
struct LabelFont {
  int width = 0, height = 0;
  std::function<std::string(char)> glyph;  // empty string: draw nothing
};

struct SheetOptions {
  int scale = 1;                      // pixels a dot, 1..64
  bool invert = false;                // lit dots white on black
  bool unicode_codes = false;         // the double-byte codes are Unicode code points
  const LabelFont* labels = nullptr;  // code labels beside the rows (and above the columns)
};

// What a sheet holds, and what it could not show.
struct SheetReport {
  int64_t width = 0, height = 0;   // pixels
  std::vector<uint16_t> left_out;  // codes the layout has no place for
  size_t padding_dots = 0;         // glyphs with dots past the width, which no cell shows
};

// Why a sheet cannot be made.
enum class SheetError : uint8_t {
  scale,     // not 1 to 64
  no_size,   // glyphs of no width or height
  no_codes,  // no code of the font has a place on a sheet
  too_large,
  libpng,
};

// A sheet before it is encoded: its dots, each `scale` x `scale` pixels, and the PNG's texts,
// keyword and text, in order: what made it, and the layout that reads it back. row() gives the
// PNG's samples (one bit a pixel, 1 white, each row padded to whole bytes).
struct SheetImage {
  int64_t width = 0, height = 0;  // pixels
  int scale = 1;
  bool invert = false;
  int dot_width = 0, dot_height = 0;  // rows of dots: height / scale
  std::vector<uint8_t> dots;          // one bit a dot, 1 lit, rows of (dot_width + 7) / 8 bytes
  std::vector<std::pair<std::string, std::string>> texts;

  size_t stride() const { return static_cast<size_t>((width + 7) / 8); }  // bytes a pixel row
  // The pixels of the rows of row y of dots: stride() bytes at `out`.
  void row(int y, uint8_t* out) const;
};

// The sheet's image.
result::Result<SheetImage, SheetError> sheet_image(const Font& font, const SheetOptions& options,
                                                   SheetReport* report = nullptr);

struct Canvas;
// A picture of dots as an image of `scale` pixels a dot (1 to 64; the caller bounds its size).
SheetImage image_of(Canvas canvas, int scale, bool invert);

// The PNG of an image, through libpng.
result::Result<std::string, SheetError> png_of(const SheetImage& image);

// The PNG of sheet_image, through libpng.
result::Result<std::string, SheetError> png_sheet(const Font& font, const SheetOptions& options,
                                                  SheetReport* report = nullptr);

}  // namespace fontx
