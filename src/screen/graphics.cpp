// Placeholder bodies until this file's owner lands the real ones.
#include "screen/graphics.h"

namespace kdj {

void draw_glyph(Program&, const Bytes&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void fill_box(Program&, int16_t, int16_t, int16_t, int16_t, int16_t) {}
void draw_frame(Program&, int16_t, int16_t, int16_t, int16_t) {}
void show_status(Program& p) {
  p.screen.status_text.clear();
}
void flush_keyboard(Program& p) {
  p.pc.keyboard.flush();
}
Bytes read_key(Program& p) {
  return p.pc.keyboard.read();
}
Bytes poll_key(Program& p) {
  for (;;) {
    Bytes k = p.pc.keyboard.read();
    if (!k.empty()) return k;
  }
}
Bytes read_key_waiting(Program& p) {
  return p.pc.keyboard.read_waiting();
}
Bytes hex_text(uint16_t, int digits) {
  return Bytes(digits, '0');
}

}  // namespace kdj
