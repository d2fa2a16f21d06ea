// The program's texts are written in UTF-8 and kept as Shift-JIS: u8"..."_sjis is the text's
// Shift-JIS bytes, NUL-terminated, converted as the program is compiled with the table the
// build makes from the host's iconv (tools/make_cp932_table.cpp). A character without a
// Shift-JIS form does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "codes/utf8.h"
#include "cp932_encode.h"

namespace kdj {

namespace sjis_literal {

// The Shift-JIS code of a code point from 80h up (one byte when below 100h); 0 when it has
// none.
constexpr uint16_t encode(char32_t code_point) {
  size_t low = 0, high = std::size(cp932::kEncodings);
  while (low < high) {
    const size_t middle = (low + high) / 2;
    const cp932::Encoding& e = cp932::kEncodings[middle];
    if (e.code_point == code_point) return e.sjis;
    if (e.code_point < code_point)
      low = middle + 1;
    else
      high = middle;
  }
  return 0;
}

// Converts UTF-8 into `out`, which has room for at least as many bytes (no text grows);
// returns the bytes written, or -1 for a text that is not UTF-8 or has a character without a
// Shift-JIS form.
constexpr long convert(std::u8string_view utf8, char* out) {
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto [c, length] = codes::decode_utf8(utf8, i);
    if (length == 0) return -1;
    i += length;
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      continue;
    }
    const uint16_t code = encode(c);
    if (code == 0) return -1;
    if (code > 0xFF) out[n++] = static_cast<char>(code >> 8);
    out[n++] = static_cast<char>(code & 0xFF);
  }
  return static_cast<long>(n);
}

template <size_t N>
struct Utf8 {
  char8_t text[N]{};
  constexpr Utf8(const char8_t (&s)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <Utf8 S>
struct Converted {
  static constexpr std::array<char, sizeof(S.text)> make() {
    std::array<char, sizeof(S.text)> out{};
    if (convert(std::u8string_view(S.text, sizeof(S.text) - 1), out.data()) < 0)
      throw "a text without a Shift-JIS form";
    return out;
  }
  static constexpr std::array<char, sizeof(S.text)> bytes = make();
};

}  // namespace sjis_literal

template <sjis_literal::Utf8 S>
constexpr const char* operator""_sjis() {
  return sjis_literal::Converted<S>::bytes.data();
}

}  // namespace kdj
