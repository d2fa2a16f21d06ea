// Writes the CP932 conversion tables (and EUC-JP's JIS X 0208 codes) as C++ source, from the
// host's iconv through the codes library, for a C library that has no CP932 of its own (the
// web build's: codes/cp932_table.h); and, given a header's name, the table from Unicode to
// Shift-JIS as constants, with which the program's texts are converted as it is compiled
// (program/sjis_literal.h).
//
//   kdj-cp932-table OUTPUT.cpp [OUTPUT.h]
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "codes/conversion.h"
#include "codes/cp932_table.h"

namespace {

using Pairs = std::vector<std::pair<unsigned, unsigned>>;

void write_pairs(std::FILE* f, const char* name, const Pairs& pairs) {
  // An array has at least one element; the size says how many are the table's.
  std::fprintf(f, "const Pair %s[%zu] = {\n", name, std::max<size_t>(pairs.size(), 1));
  int n = 0;
  for (auto [from, to] : pairs) std::fprintf(f, "{0x%X,0x%X},%s", from, to, ++n % 8 ? "" : "\n");
  std::fprintf(f, "};\nconst size_t %sSize = %zu;\n", name, pairs.size());
}

// Where the encoding differs from the decoding's inverse (each code point to the lowest code
// that decodes to it): the code point and its code, or kNoCode where it has none. The page
// derives the encoding from these, and the tables it downloads are half as large.
Pairs changes(const Pairs& decoded, const Pairs& encoded) {
  std::map<unsigned, unsigned> inverse;
  for (auto [code, point] : decoded) inverse.emplace(point, code);  // decoded is by code
  std::map<unsigned, unsigned> wanted(encoded.begin(), encoded.end());
  Pairs out;
  for (const auto& entry : inverse)
    if (!wanted.count(entry.first)) out.emplace_back(entry.first, codes::tables::kNoCode);
  for (auto [point, code] : wanted) {
    auto it = inverse.find(point);
    if (it == inverse.end() || it->second != code) out.emplace_back(point, code);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The code points from 80h up that have a Shift-JIS form (below 80h the texts are ASCII).
bool write_header(const char* path, const Pairs& encoded) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return false;
  std::fprintf(f,
               "// Made by kdj-cp932-table from the host's iconv: Unicode to Shift-JIS, by code "
               "point.\n#pragma once\n#include <cstdint>\nnamespace kdj::cp932 {\n"
               "struct Encoding {\n  char16_t code_point;\n  uint16_t sjis;\n};\n"
               "inline constexpr Encoding kEncodings[] = {\n");
  int n = 0;
  for (auto [from, to] : encoded)
    if (from >= 0x80) std::fprintf(f, "{0x%X,0x%X},%s", from, to, ++n % 8 ? "" : "\n");
  std::fprintf(f, "};\n}  // namespace kdj::cp932\n");
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp [OUTPUT.h]\n", argv[0]);
    return 2;
  }
  codes::Conversion cp932(codes::Charset::cp932), euc(codes::Charset::euc_jp);
  if (!cp932.available() || !euc.available()) {
    std::fprintf(stderr, "%s: the host's iconv has no CP932 or EUC-JP\n", argv[0]);
    return 1;
  }
  Pairs decoded, encoded, euc_decoded, euc_encoded;
  for (unsigned b = 0; b < 0x100; ++b) {
    long c = cp932.decode(std::string(1, static_cast<char>(b)));
    if (c >= 0) {
      decoded.emplace_back(b, c);
      continue;
    }
    for (unsigned t = 0; t < 0x100; ++t) {
      long d = cp932.decode(std::string{static_cast<char>(b), static_cast<char>(t)});
      if (d >= 0) decoded.emplace_back(b << 8 | t, d);
    }
  }
  // EUC-JP's JIS X 0208 codes: both bytes A1h..FEh.
  for (unsigned row = 0xA1; row <= 0xFE; ++row)
    for (unsigned cell = 0xA1; cell <= 0xFE; ++cell) {
      long c = euc.decode(std::string{static_cast<char>(row), static_cast<char>(cell)});
      if (c >= 0) euc_decoded.emplace_back(row << 8 | cell, c);
    }
  auto code_of = [](const std::string& bytes) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[0]) << 8 |
                                 static_cast<unsigned char>(bytes[1]));
  };
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes = cp932.encode(c);
    if (bytes.size() == 1)
      encoded.emplace_back(c, static_cast<unsigned char>(bytes[0]));
    else if (bytes.size() == 2)
      encoded.emplace_back(c, code_of(bytes));
    bytes = euc.encode(c);
    if (bytes.size() == 2 && static_cast<unsigned char>(bytes[0]) >= 0xA1 &&
        static_cast<unsigned char>(bytes[1]) >= 0xA1)
      euc_encoded.emplace_back(c, code_of(bytes));
  }
  std::sort(decoded.begin(), decoded.end());
  for (const Pairs* pairs : {&decoded, &euc_decoded})
    for (auto& [from, to] : *pairs)
      if (to > 0xFFFF) {
        std::fprintf(stderr, "%s: %X decodes beyond the BMP\n", argv[0], from);
        return 1;
      }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(
      f,
      "// Made by kdj-cp932-table from the host's iconv.\n#include \"codes/cp932_table.h\"\n"
      "namespace codes::tables {\n");
  write_pairs(f, "kDecode", decoded);
  write_pairs(f, "kEncodeChanges", changes(decoded, encoded));
  write_pairs(f, "kEucDecode", euc_decoded);
  write_pairs(f, "kEucEncodeChanges", changes(euc_decoded, euc_encoded));
  // The single-byte charsets, each byte's code point.
  std::fprintf(f, "const uint16_t kSingleByte[kSingleByteTables][256] = {\n");
  for (size_t t = 0; t < codes::tables::kSingleByteTables; ++t) {
    codes::Conversion single(
        static_cast<codes::Charset>(static_cast<size_t>(codes::Charset::iso8859_1) + t));
    std::fprintf(f, "{");
    for (unsigned b = 0; b < 0x100; ++b) {
      const long point = single.decode(std::string(1, static_cast<char>(b)));
      std::fprintf(f, "0x%lX,%s", point < 0 || point > 0xFFFF ? codes::tables::kNoCode : point,
                   (b + 1) % 16 ? "" : "\n");
    }
    std::fprintf(f, "},\n");
  }
  std::fprintf(f, "};\n}  // namespace codes::tables\n");
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  if (argc == 3 && !write_header(argv[2], encoded)) {
    std::perror(argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
