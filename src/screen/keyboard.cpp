#include "screen/keyboard.h"

namespace kdj {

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

int16_t read_shift_flags(Program& p) {
  p.screen.shift_state = p.pc.keyboard.shift_flags();
  return p.screen.shift_state;
}

void set_shift_flags(Program& p, int16_t value) {
  p.screen.shift_state = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace kdj
