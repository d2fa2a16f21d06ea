// The system's side of the font driver: the two screen readers, the rebuild reader and the
// mouse reset.
#pragma once

#include "program/program.h"

namespace kdj {

int16_t init_font_driver(Program& p);
// A double-byte glyph of the size by Shift-JIS code, or by code point for a Unicode-coded
// font; the status (AX) of the read, or of the query when no reader has the size.
int16_t read_driver_glyph(Program& p, Bytes& pattern, uint16_t code, int16_t width, int16_t height,
                          Coding coding = Coding::shift_jis);

// The two queries of init_font_driver without the mouse reset: 0 when both readers were
// obtained, -1 otherwise (the double-byte query is not made when the single-byte one fails).
int16_t obtain_text_readers(Program& p);

}  // namespace kdj
