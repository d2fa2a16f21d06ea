// The parts of a DOS path in Shift-JIS, as the program names its files: a double-byte
// character's trail byte is never a separator.
#pragma once

#include <cstdint>
#include <string>

#include "codes/sjis.h"

namespace paths {

// 1-based position of the first character after the path's last directory separator (a
// backslash or a slash).
inline int16_t file_name_offset(const std::string& path) {
  int16_t offset = 1;
  size_t i = 0;
  while (i < path.size()) {
    const uint8_t c = static_cast<uint8_t>(path[i]);
    if (codes::is_lead_byte(c)) {
      i += 2;
      continue;
    }
    ++i;
    if (c == '\\' || c == '/') offset = static_cast<int16_t>(i + 1);
  }
  return offset;
}

}  // namespace paths
