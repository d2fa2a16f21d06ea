// Writes the CP932 conversion table as C++ source, from the host's iconv, for a C library
// that has no CP932 of its own (the web build's); and, given a header's name, the table from
// Unicode to Shift-JIS as constants, with which the program's texts are converted as it is
// compiled (program/sjis_literal.h).
//
//   kdj-cp932-table OUTPUT.cpp [OUTPUT.h]
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// The one code point `in` converts to, or -1.
long decode(iconv_t cd, const std::string& in) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  unsigned char out[8];
  char* dst = reinterpret_cast<char*>(out);
  size_t room = sizeof out;
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0 ||
      sizeof out - room != 4)
    return -1;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<long>(out[3]) << 24;
}

std::string utf8(unsigned c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// The CP932 bytes of one code point, or empty.
std::string encode(iconv_t cd, unsigned c) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string in = utf8(c);
  char* src = in.data();
  size_t left = in.size();
  char out[8];
  char* dst = out;
  size_t room = sizeof out;
  if (iconv(cd, &src, &left, &dst, &room) == static_cast<size_t>(-1) || left != 0) return {};
  return std::string(out, dst - out);
}

void write_pairs(std::FILE* f, const char* name,
                 const std::vector<std::pair<unsigned, unsigned>>& pairs) {
  std::fprintf(f, "const Pair %s[] = {\n", name);
  int n = 0;
  for (auto [from, to] : pairs) std::fprintf(f, "{0x%X,0x%X},%s", from, to, ++n % 8 ? "" : "\n");
  std::fprintf(f, "};\nconst size_t %sSize = %zu;\n", name, pairs.size());
}

// The code points from 80h up that have a Shift-JIS form (below 80h the texts are ASCII).
bool write_header(const char* path, const std::vector<std::pair<unsigned, unsigned>>& encoded) {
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
  iconv_t to_unicode = iconv_open("UTF-32LE", "CP932");
  iconv_t from_unicode = iconv_open("CP932", "UTF-8");
  if (to_unicode == reinterpret_cast<iconv_t>(-1) ||
      from_unicode == reinterpret_cast<iconv_t>(-1)) {
    std::fprintf(stderr, "%s: the host's iconv has no CP932\n", argv[0]);
    return 1;
  }
  std::vector<std::pair<unsigned, unsigned>> decoded, encoded;
  for (unsigned b = 0; b < 0x100; ++b) {
    long c = decode(to_unicode, std::string(1, static_cast<char>(b)));
    if (c >= 0) {
      decoded.emplace_back(b, c);
      continue;
    }
    for (unsigned t = 0; t < 0x100; ++t) {
      long d = decode(to_unicode, std::string{static_cast<char>(b), static_cast<char>(t)});
      if (d >= 0) decoded.emplace_back(b << 8 | t, d);
    }
  }
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes = encode(from_unicode, c);
    if (bytes.size() == 1)
      encoded.emplace_back(c, static_cast<unsigned char>(bytes[0]));
    else if (bytes.size() == 2)
      encoded.emplace_back(
          c, static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
  }
  iconv_close(to_unicode);
  iconv_close(from_unicode);
  std::sort(decoded.begin(), decoded.end());
  for (auto& [from, to] : decoded)
    if (to > 0xFFFF) {
      std::fprintf(stderr, "%s: %X decodes beyond the BMP\n", argv[0], from);
      return 1;
    }
  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Made by kdj-cp932-table from the host's iconv.\n#include \"pc/cp932_table.h\"\n"
               "namespace pc::cp932 {\n");
  write_pairs(f, "kDecode", decoded);
  write_pairs(f, "kEncode", encoded);
  std::fprintf(f, "}  // namespace pc::cp932\n");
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
