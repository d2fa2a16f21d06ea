// Placeholder bodies until this file's owner lands the real ones.
#include "editor/dot_editor.h"

namespace kdj {

void run_dot_editor(Program& p) {
  p.edit_pattern.clear();
}
uint16_t read_mouse(Program&, int16_t& dx, int16_t& dy) {
  dx = dy = 0;
  return 0;
}

}  // namespace kdj
