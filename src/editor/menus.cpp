// Placeholder bodies until this file's owner lands the real ones.
#include "editor/menus.h"

namespace kdj {

void read_menu_table(Program&) {}
Bytes editor_menu(Program&) {
  return {};
}
void remember_selection(Program& p) {
  p.saved = p.current;
}
void swap_selection(Program& p) {
  std::swap(p.saved, p.current);
}

}  // namespace kdj
