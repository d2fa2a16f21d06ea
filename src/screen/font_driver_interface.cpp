// Placeholder bodies until this file's owner lands the real ones.
#include "screen/font_driver_interface.h"

namespace kdj {

int16_t init_font_driver(Program&) {
  return -1;
}
int16_t read_driver_glyph(Program&, Bytes&, uint16_t, int16_t, int16_t) {
  return 0;
}

}  // namespace kdj
