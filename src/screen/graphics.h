// Graphics primitives and the cursors' blink of the screen library.
#pragma once

#include "program/program.h"

namespace kdj {

// Byte offset of (byte column, pixel row) in video memory.
constexpr uint32_t screen_offset(int column, int row) {
  return 0x2000u * (row % 4) + 80u * (row / 4) + column;
}

// Bytes a bank shows: 100 lines of 80 bytes.
constexpr int32_t kBankBytes = 8000;

// Stores one byte at `offset` (line x 80 + byte column) of bank `bank` (0 to 3). Offsets
// outside the bank's shown bytes are dropped: drawing is clipped to video memory, and one
// bank never spills into the next.
inline void store_screen_byte(pc::Video& video, int bank, int32_t offset, uint8_t value) {
  if (offset >= 0 && offset < kBankBytes) video.memory[0x2000 * bank + offset] = value;
}

void draw_glyph(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                int16_t height, int16_t reverse);
void fill_box(Program& p, int16_t x1, int16_t l1, int16_t x2, int16_t l2, int16_t pattern);
void draw_frame(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void show_status(Program& p);

// The blinking cursors' reverse flag: 8 while bit 3 of the BIOS tick count is set, else 0
// (about 0.44 s each).
int16_t blink_phase(Program& p);

// Hexadecimal text, upper case, padded with zeros.
Bytes hex_text(uint16_t value, int digits);
// A code point of a Unicode-coded font as its code label shows it: "U+" and 4 digits.
Bytes code_point_text(uint16_t code);

}  // namespace kdj
