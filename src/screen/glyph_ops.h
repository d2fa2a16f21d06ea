// In-place operations on one glyph pattern, and the magnifier.
#pragma once

#include "program/program.h"

namespace kdj {

// The whole-pattern operations of transform_glyph, by their codes.
enum class GlyphOperation : int16_t {
  mirror_left_right = 0,
  move_left = 1,  // the moves wrap around
  move_right = 2,
  mirror_top_bottom = 3,
  move_up = 4,
  move_down = 5,
  invert = 6,  // only while shift_state holds Ctrl
  half_turn = 7,
};

void set_cursor_cell(Program& p, int16_t width, int16_t height, int16_t column, int16_t row);
// 0 when the dot under the cursor cell is clear afterwards, else its bit mask.
int16_t dot_at_cursor(Program& p, Bytes& pattern, int16_t width, int16_t height, DotAction action);
// Codes outside the table change nothing.
void transform_glyph(Program& p, Bytes& pattern, int16_t width, int16_t height,
                     GlyphOperation operation);
void rotate_square(Program& p, const Bytes& source, Bytes& destination, int16_t width,
                   int16_t height);
void overlay_glyph(Bytes& destination, const Bytes& source);
// Draws the pattern with one cell per dot and marks the stored cursor cell. A cell is 8 x 8
// pixels up to 24 dots; a larger glyph's cells are smaller, so that the view fits 24 byte
// columns by 192 pixel rows (magnifier_cell).
void draw_magnified(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                    int16_t height);
// Pixels a dot of the magnifier takes each way: 8, or min(192 / width, 192 / height), at least
// 3.
int16_t magnifier_cell(int16_t width, int16_t height);
// The magnified view's byte columns, and its pixel rows rounded up to 4 (where its frame's
// bottom edge goes).
int16_t magnified_columns(int16_t width, int16_t height);
int16_t magnified_rows(int16_t width, int16_t height);

}  // namespace kdj
