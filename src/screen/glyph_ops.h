// In-place operations on one glyph pattern, and the magnifier.
#pragma once

#include "program/program.h"

namespace kdj {

void set_cursor_cell(Program& p, int16_t width, int16_t height, int16_t column, int16_t row);
int16_t dot_at_cursor(Program& p, Bytes& pattern, int16_t width, int16_t height, int16_t action);
void transform_glyph(Program& p, Bytes& pattern, int16_t width, int16_t height, int16_t code);
void rotate_square(Program& p, const Bytes& source, Bytes& destination, int16_t width,
                   int16_t height);
void overlay_glyph(Bytes& destination, const Bytes& source);
void draw_magnified(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                    int16_t height);
int16_t read_shift_flags(Program& p);
void set_shift_flags(Program& p, int16_t value);

}  // namespace kdj
