// Placeholder bodies until this file's owner lands the real ones.
#include "startup/error_trap.h"

namespace kdj {

void install_error_trap(Program&) {}
void error_trap(Program&, int) {
  throw ProgramEnd{};
}
void end_after_refused_write(Program&) {
  throw ProgramEnd{};
}
void write_font_bytes(Program&, uint32_t, const Bytes&) {}
Bytes read_font_bytes(Program&, uint32_t, uint32_t n) {
  return Bytes(n, '\0');
}

}  // namespace kdj
