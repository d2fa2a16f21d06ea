// An independent model of what the program may do to a font file: where its writes may go
// and what each kind of write may change, checked against the host file as it goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fonts.h"

namespace kdjtest {

struct ByteRange {
  size_t offset = 0, length = 0;
  bool operator==(const ByteRange&) const = default;
};

// The pages of a font file in file order: blocks cut into runs of at most 192 codes, a
// single-byte font in two halves of 128 codes.
inline std::vector<ByteRange> page_ranges(const FontxView& v) {
  std::vector<ByteRange> pages;
  const size_t b = v.bytes_per_glyph;
  size_t at = v.header_length;
  auto add = [&](size_t codes) {
    pages.push_back({at, codes * b});
    at += codes * b;
  };
  if (!v.double_byte()) {
    add(128);
    add(128);
    return pages;
  }
  for (auto [first, last] : v.blocks) {
    for (long left = long{last} - long{first} + 1; left > 0; left -= 192)
      add(left > 192 ? 192 : left);
  }
  return pages;
}

// Every glyph of a page moved by one dot: 1 left, 2 right (dot by dot, so the spare bits of
// a row end up clear), 4 up, 5 down (whole rows, spare bits carried along); the dot or row
// pushed out comes back in at the other side.
inline std::string scrolled_page(const std::string& page, int w, int h, int operation) {
  const size_t n = static_cast<size_t>(w + 7) / 8, b = n * h;
  std::string out = page;
  for (size_t g = 0; g + b <= page.size(); g += b) {
    for (int y = 0; y < h; ++y) {
      char* row = &out[g + y * n];
      if (operation == 4 || operation == 5) {
        const int from = operation == 4 ? (y + 1) % h : (y + h - 1) % h;
        page.copy(row, n, g + from * n);
        continue;
      }
      const char* source = &page[g + y * n];
      for (size_t j = 0; j < n; ++j) row[j] = 0;
      for (int x = 0; x < w; ++x) {
        const int from = operation == 1 ? (x + 1) % w : (x + w - 1) % w;
        if ((static_cast<uint8_t>(source[from / 8]) >> (7 - from % 8)) & 1)
          row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
      }
    }
  }
  return out;
}

// The name of the file a rebuild writes: the font's name up to the first dot of its last
// path element, then ".NEW", or ".NW1" when the extension already is ".NEW".
inline std::string rebuilt_name(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  const size_t from = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find('.', from);
  if (dot == std::string::npos) return path + ".NEW";
  std::string ext = path.substr(dot, 4);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return path.substr(0, dot) + (ext == ".NEW" ? ".NW1" : ".NEW");
}

// What is wrong with a rebuilt file, given the font file as it was when the rebuild
// started; empty when nothing is.
inline std::string rebuilt_file_fault(const std::string& rebuilt, const std::string& old_font) {
  const FontxView v(rebuilt), old(old_font);
  if (!v.valid || !v.has_header || !v.double_byte()) return "not a double-byte FONTX2 file";
  if (rebuilt.compare(0, 17, old_font, 0, 17) != 0) return "header not copied";
  if (v.bytes_per_glyph != old.bytes_per_glyph) return "glyph size changed";
  size_t codes = 0;
  for (size_t i = 0; i < v.blocks.size(); ++i) {
    const auto [first, last] = v.blocks[i];
    if (last < first) return "block " + std::to_string(i) + " ends before it starts";
    if (i > 0 && first <= static_cast<uint32_t>(v.blocks[i - 1].second) + 1)
      return "block " + std::to_string(i) + " not above the one before with a gap";
    codes += last - first + 1;
  }
  if (rebuilt.size() != v.header_length + codes * v.bytes_per_glyph)
    return "length " + std::to_string(rebuilt.size()) + " for " + std::to_string(codes) + " codes";
  for (uint16_t code : v.codes()) {
    const std::string was = old.glyph(code);
    if (!was.empty() && v.glyph(code) != was)
      return "glyph of code " + std::to_string(code) + " not copied";
  }
  return {};
}

}  // namespace kdjtest
