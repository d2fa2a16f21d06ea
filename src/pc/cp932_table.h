// CP932 conversions from a table made at build time from the host's iconv
// (tools/make_cp932_table.cpp), for a C library whose iconv lacks CP932. They convert as
// that iconv does, a byte sequence that does not convert copied through as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::cp932 {

struct Pair {
  uint16_t from, to;
};
// Shift-JIS codes (a single byte as 00XX) to Unicode, sorted by code.
extern const Pair kDecode[];
extern const size_t kDecodeSize;
// Unicode to Shift-JIS codes, sorted by code point.
extern const Pair kEncode[];
extern const size_t kEncodeSize;

std::string to_utf8(const std::string& sjis);
std::string from_utf8(const std::string& utf8);
// The code point of one double-byte code, or 0.
uint32_t decode(uint16_t sjis);

}  // namespace pc::cp932
