// Placeholder bodies until this file's owner lands the real ones.
#include "startup/messages.h"

namespace kdj {

const char kErrorBeep[] = "L64T142O4C<A";
void show_message(Program&, int16_t) {}
Bytes message_text(int16_t) {
  return {};
}
void set_cursor_shape(Program& p, int16_t s, int16_t e) {
  p.pc.video.set_cursor_shape(s, e);
}
int16_t file_attributes(Program&, const Bytes&) {
  return -1;
}
void error_beep(Program& p) {
  p.pc.speaker.play(kErrorBeep);
}

}  // namespace kdj
