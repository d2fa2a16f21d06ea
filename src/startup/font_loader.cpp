// Placeholder bodies until this file's owner lands the real ones.
#include "startup/font_loader.h"

namespace kdj {

const char kHeaderlessName[] = "[ MyFont ]";
void load_font(Program&) {}
bool build_page_table(FontFile&, const std::vector<std::pair<uint16_t, uint16_t>>&) {
  return false;
}
int64_t page_position(const FontFile&, int32_t) {
  return 0;
}

}  // namespace kdj
