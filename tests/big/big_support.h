// Glyphs over 24 dots with the /BIG option: where each part of the table and of the dot
// editor goes, size by size, and the magnifier's cells drawn by hand, for comparing with the
// program's screens.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_support.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"
#include "support/screens.h"

namespace kdjtest {

// One font size and where its parts go.
struct BigSize {
  int w, h;
  // The character table: cells a row, rows a page, and their pitch (byte columns, pixel rows).
  int columns, rows, column_pitch, row_pitch;
  // The magnifiers: pixels a dot, byte columns, pixel rows up to the frame's bottom edge.
  int cell, span, depth;
  // The dot editor: the edit preview's column, the reference preview's, the reference
  // magnifier's and its caption's.
  int preview, reference_preview, reference, caption;

  int capacity() const { return columns * rows; }
  int stride() const { return (w + 7) / 8; }
  int bytes() const { return stride() * h; }
  std::string name() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// Worked out on paper: a table cell is the glyph's own byte columns (at least 3) by its height
// rounded up to 4 rows (at least 24), in columns 6 to 53 and rows 48 to 383; a magnifier fits
// 24 columns by 192 rows; the reference pane keeps a column free on either side of its
// preview. Sizes up to 24 keep 16 x 12 cells of 3 x 24 and 8 pixels a dot.
inline const std::vector<BigSize> kBigSizes = {
    // w, h, columns, rows, pitches, cell, span, depth, preview, ref. preview, ref., caption
    {25, 25, 12, 12, 4, 28, 7, 22, 176, 33, 42, 48, 53},
    {32, 32, 12, 10, 4, 32, 6, 24, 192, 35, 42, 48, 54},
    {48, 48, 8, 7, 6, 48, 4, 24, 192, 35, 42, 50, 56},
    {64, 64, 6, 5, 8, 64, 3, 24, 192, 35, 44, 54, 60},
    {8, 64, 16, 5, 3, 64, 3, 3, 192, 14, 42, 47, 46},
    {64, 8, 6, 14, 8, 24, 3, 24, 24, 35, 44, 54, 60},
    {16, 32, 16, 10, 3, 32, 6, 12, 192, 23, 42, 47, 49},
    {33, 40, 9, 8, 5, 40, 4, 17, 160, 28, 42, 49, 52},
};

inline const BigSize& big_size(int w, int h) {
  for (const BigSize& s : kBigSizes)
    if (s.w == w && s.h == h) return s;
  ADD_FAILURE() << "no size " << w << "x" << h;
  return kBigSizes.front();
}

// A glyph that shows its place when looked at: a frame, a diagonal and a bar that moves with
// the code.
std::string framed_glyph(uint16_t code, int w, int h);

// The magnifier's image of one dot, c rows of c pixels ('#' lit), drawn by hand for each cell
// size.
std::vector<std::string> cell_image(int c, bool set, bool cursor);

// The bytes a magnifier of `cell` pixels a dot shows for a glyph: `span` bytes a pixel row,
// cell x height rows; the cursor on dot (cursor_x, cursor_y), or none when it is -1.
std::vector<uint8_t> magnified_bytes(const Glyph& g, int cell, int span, int cursor_x = -1,
                                     int cursor_y = -1);
// Empty when the screen shows that magnifier at (column, row); otherwise where it differs.
std::string magnifier_diff(Memory m, int column, int row, const Glyph& g, int cell, int span,
                           int cursor_x = -1, int cursor_y = -1);

// Empty when the screen has a frame around byte columns x1 .. x2 - 1 and pixel rows
// y1 .. y2 - 1 (lines two pixels thick, one pixel clear inside at the top and left).
std::string frame_diff(Memory m, int x1, int y1, int x2, int y2);

// A run of kdj-replay on FONT.FNT (and NAME.FNT files beside it) with the command line
// "FONT.FNT" + options; the screen fonts and `driver` (further font files) for the driver.
struct BigRun {
  std::string before;
  ReplayResult r;
  std::string after() const { return read_file(r.dir / "FONT.FNT"); }
  std::vector<uint8_t> dump(const std::string& name) const;
  std::vector<std::string> lines(const std::string& word) const;
};
BigRun run_big(const std::string& font, const std::string& script,
               const std::string& options = " /BIG",
               const std::vector<std::filesystem::path>& driver = {});

// Empty when two files are the same; otherwise their lengths or the first byte that differs.
std::string bytes_diff(const std::string& shown, const std::string& expected);

// Four upper-case hexadecimal digits.
std::string hex4(unsigned value);

// One key a line.
std::string key_lines(std::initializer_list<std::string> names);

}  // namespace kdjtest
