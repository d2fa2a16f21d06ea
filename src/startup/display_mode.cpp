// Placeholder bodies until this file's owner lands the real ones.
#include "startup/display_mode.h"

namespace kdj {

uint8_t get_video_mode(Program& p) {
  return p.pc.video.get_mode();
}
void set_video_mode(Program&, uint16_t, int16_t) {}
int16_t check_graphics(Program&) {
  return 1;
}
bool select_display_mode(Program&) {
  return false;
}
uint16_t hex_value(const Bytes&, size_t) {
  return 0;
}

}  // namespace kdj
