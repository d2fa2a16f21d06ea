// Placeholder bodies until this file's owner lands the real ones.
#include "editor/glyph_ops.h"

namespace kdj {

void set_cursor_cell(Program&, int16_t, int16_t, int16_t, int16_t) {}
int16_t dot_at_cursor(Program&, Bytes&, int16_t, int16_t, int16_t) {
  return 0;
}
void transform_glyph(Program&, Bytes&, int16_t, int16_t, int16_t) {}
void rotate_square(Program&, const Bytes&, Bytes&, int16_t, int16_t) {}
void overlay_glyph(Bytes&, const Bytes&) {}
void draw_magnified(Program&, const Bytes&, int16_t, int16_t, int16_t, int16_t) {}
int16_t read_shift_flags(Program& p) {
  return p.screen.shift_state = p.pc.keyboard.shift_flags();
}
void set_shift_flags(Program& p, int16_t v) {
  p.screen.shift_state = static_cast<uint8_t>(v);
}

}  // namespace kdj
