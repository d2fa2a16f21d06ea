// Text output of single-byte and Shift-JIS text in graphics mode.
#pragma once

#include "program/program.h"

namespace kdj {

// Shift-JIS lead bytes: 81h to 9Fh and E0h to FCh.
constexpr bool is_lead_byte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

void draw_text(Program& p, const Bytes& text, int16_t column, int16_t row, int16_t attribute);

}  // namespace kdj
