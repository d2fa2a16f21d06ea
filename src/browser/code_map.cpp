// Placeholder bodies until this file's owner lands the real ones.
#include "browser/code_map.h"

namespace kdj {

void build_code_bitmap(Program&) {}
Bytes map_cell_text(Program&, uint16_t) {
  return {};
}
void run_code_map(Program&) {}
void run_jump_screen(Program&, bool& cancelled) {
  cancelled = true;
}

}  // namespace kdj
