// Byte strings: every text of the emulated machine is a string of bytes (Shift-JIS).
#pragma once

#include <cstdint>
#include <string>

namespace pc {

using Bytes = std::string;

inline uint8_t byte_at(const Bytes& s, size_t i) {
  return static_cast<uint8_t>(s[i]);
}

}  // namespace pc
