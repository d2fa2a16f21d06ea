// Shift-JIS (CP932) and UTF-8 conversion for the edges of the emulated PC.
#pragma once

#include <cstdint>
#include <string>

#include "pc/bytes.h"

namespace pc {

// A Shift-JIS lead byte: the first of a double-byte character.
inline bool is_sjis_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Shift-JIS bytes to UTF-8. Bytes that do not convert pass through unchanged.
std::string sjis_to_utf8(const Bytes& sjis);
// UTF-8 to Shift-JIS. A character with no Shift-JIS form passes through as its UTF-8 bytes.
Bytes utf8_to_sjis(const std::string& utf8);

}  // namespace pc
