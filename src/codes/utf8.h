// UTF-8 both ways, decoded one strict way: a character is well formed as Unicode defines it
// (no overlong form, no surrogate, nothing above U+10FFFF, no sequence cut short). What a
// caller does with bytes that begin no character (U+FFFD, refusing the text, keeping the byte)
// is its own rule. Constexpr, so that texts converted as the program compiles decode the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace codes {

struct Utf8Character {
  char32_t point = 0;  // the code point, 0 when there is none
  size_t length = 0;   // its bytes; 0 when the bytes there begin no character
};

namespace utf8_detail {

template <typename Text>
constexpr Utf8Character decode(Text text, size_t at) {
  auto byte = [&](size_t i) -> uint8_t {
    return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  };
  auto follows = [&](size_t i, uint8_t low, uint8_t high) {
    return byte(i) >= low && byte(i) <= high;
  };
  const uint8_t b = byte(at);
  if (at >= text.size()) return {};
  if (b < 0x80) return {b, 1};
  size_t length = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = follows(at + 1, 0x80, 0xBF) ? 2 : 0;
  } else if (b >= 0xE0 && b <= 0xEF) {
    // E0h is overlong below A0h; EDh is a surrogate from A0h.
    const uint8_t low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
    length = follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) ? 3 : 0;
  } else if (b >= 0xF0 && b <= 0xF4) {
    // F0h is overlong below 90h; F4h is above U+10FFFF from 90h.
    const uint8_t low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
    length =
        follows(at + 1, low, high) && follows(at + 2, 0x80, 0xBF) && follows(at + 3, 0x80, 0xBF)
            ? 4
            : 0;
  }
  if (length == 0) return {};
  char32_t point = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) point = point << 6 | (byte(at + k) & 0x3F);
  return {point, length};
}

}  // namespace utf8_detail

// The character whose bytes begin at `text[at]`.
constexpr Utf8Character decode_utf8(std::string_view text, size_t at) {
  return utf8_detail::decode(text, at);
}
constexpr Utf8Character decode_utf8(std::u8string_view text, size_t at) {
  return utf8_detail::decode(text, at);
}

// The UTF-8 bytes of a code point up to U+10FFFF.
inline std::string utf8_of(char32_t point) {
  std::string s;
  if (point < 0x80) {
    s += static_cast<char>(point);
  } else if (point < 0x800) {
    s += static_cast<char>(0xC0 | point >> 6);
    s += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    s += static_cast<char>(0xE0 | point >> 12);
    s += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | point >> 18);
    s += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    s += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (point & 0x3F));
  }
  return s;
}

}  // namespace codes
