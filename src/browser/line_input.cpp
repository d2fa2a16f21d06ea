// Placeholder bodies until this file's owner lands the real ones.
#include "browser/line_input.h"

namespace kdj {

void input_line(Program&, Bytes&, Bytes& key, int16_t, int16_t) {
  key = "\x1B";
}
void edit_line(Program&, Bytes&, const Bytes&) {}
int16_t starts_with_lead_byte(const Bytes&) {
  return 0;
}
void set_highlight_index(Program& p, int16_t v) {
  p.screen.highlight_index = static_cast<uint8_t>(v);
}
int16_t get_highlight_index(Program& p) {
  return p.screen.highlight_index;
}
int16_t get_insert_mode(Program& p) {
  return p.screen.insert_mode;
}

}  // namespace kdj
