// Placeholder bodies until this file's owner lands the real ones.
#include "rebuild/rebuild.h"

namespace kdj {

void rebuild_font(Program&) {}
int16_t file_name_offset(const Bytes&) {
  return 1;
}
Bytes rebuilt_file_name(const Bytes& path) {
  return path;
}
std::vector<std::pair<uint16_t, uint16_t>> derive_blocks(const std::vector<uint16_t>&) {
  return {};
}

}  // namespace kdj
