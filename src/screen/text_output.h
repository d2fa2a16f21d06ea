// Text output of single-byte and Shift-JIS text in graphics mode.
#pragma once

#include "codes/sjis.h"
#include "program/program.h"

namespace kdj {

// Shift-JIS lead bytes (81h to 9Fh and E0h to FCh): text output, the line input field, the
// path handling and the jump screen all split text with this one test.
using codes::is_lead_byte;

void draw_text(Program& p, const Bytes& text, int16_t column, int16_t row, int16_t attribute);

}  // namespace kdj
