// The conversions of the build machine's iconv as tables, made at build time
// (tools/make_cp932_table.cpp), for a C library whose iconv lacks CP932: CP932 text and
// codes, and the JIS X 0208 codes of EUC-JP. They convert as that iconv does, a byte sequence
// that does not convert copied through as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codes/conversion.h"

namespace codes::tables {

struct Pair {
  uint16_t from, to;
};
// Shift-JIS codes (a single byte as 00XX) to Unicode, sorted by code.
extern const Pair kDecode[];
extern const size_t kDecodeSize;
// EUC-JP's two-byte JIS X 0208 codes (A1A1h..FEFEh) to Unicode, sorted by code.
extern const Pair kEucDecode[];
extern const size_t kEucDecodeSize;
// The way back, Unicode to codes, is each decoding's inverse (a code point to the lowest code
// that decodes to it) but for these code points, sorted, with their own code or kNoCode.
inline constexpr uint16_t kNoCode = 0xFFFF;
extern const Pair kEncodeChanges[];
extern const size_t kEncodeChangesSize;
extern const Pair kEucEncodeChanges[];
extern const size_t kEucEncodeChangesSize;

// The code points of the single-byte charsets of the host's iconv, ISO8859-1 to CP850 in the
// order of Charset, each byte's (kNoCode where it has none).
inline constexpr size_t kSingleByteTables =
    static_cast<size_t>(Charset::cp850) - static_cast<size_t>(Charset::iso8859_1) + 1;
extern const uint16_t kSingleByte[kSingleByteTables][256];

// As Conversion does (conversion.h): the code point of `bytes` when they are one character,
// else -1; the bytes of a code point, empty when it has none; CP932 text and UTF-8.
long decode(Charset charset, std::string_view bytes);
std::string encode(Charset charset, uint32_t point);
std::string to_utf8(std::string_view sjis);
std::string from_utf8(std::string_view utf8);

}  // namespace codes::tables
