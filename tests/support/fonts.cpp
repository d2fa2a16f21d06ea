#include "support/fonts.h"

#include <gtest/gtest.h>

namespace kdjtest {

namespace {

void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

uint16_t get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

std::string header(const std::string& name8, int width, int height, int code_type) {
  std::string name = name8.substr(0, 8);
  name.resize(8, ' ');
  std::string h = "FONTX2" + name;
  h.push_back(static_cast<char>(width));
  h.push_back(static_cast<char>(height));
  h.push_back(static_cast<char>(code_type));
  return h;
}

std::string glyph_of(const GlyphFn& fn, uint16_t code, int width, int height) {
  std::string g = fn ? fn(code) : default_glyph(code, width, height);
  g.resize(glyph_bytes(width, height), '\0');
  return g;
}

}  // namespace

std::filesystem::path fixture_font(const std::string& name) {
  const std::filesystem::path path =
      std::filesystem::path(KDJ_SOURCE_DIR) / "tests" / "fixtures" / name;
  if (!std::filesystem::is_regular_file(path)) ADD_FAILURE() << "missing test font " << path;
  return path;
}

int glyph_bytes(int width, int height) {
  return (width + 7) / 8 * height;
}

std::string default_glyph(uint16_t code, int width, int height) {
  int stride = (width + 7) / 8;
  std::string g(stride * height, '\0');
  uint32_t state = code * 2654435761u + 0x9E3779B9u;
  for (int row = 0; row < height; ++row) {
    for (int b = 0; b < stride; ++b) {
      state = state * 1664525u + 1013904223u;
      uint8_t v = static_cast<uint8_t>(state >> 24);
      int dots = width - 8 * b;  // dots of the glyph in this byte
      if (dots < 8) v &= static_cast<uint8_t>(0xFF00 >> dots);
      g[row * stride + b] = static_cast<char>(v);
    }
  }
  return g;
}

std::string fontx2_single(const std::string& name8, int width, int height, GlyphFn glyph) {
  std::string f = header(name8, width, height, 0);
  for (int code = 0; code < 256; ++code) f += glyph_of(glyph, code, width, height);
  return f;
}

std::string fontx2_double(const std::string& name8, int width, int height, const CodeBlocks& blocks,
                          GlyphFn glyph) {
  std::string f = header(name8, width, height, 1);
  f.push_back(static_cast<char>(blocks.size()));
  for (auto [first, last] : blocks) {
    put16(f, first);
    put16(f, last);
  }
  for (auto [first, last] : blocks) {
    for (uint32_t code = first; code <= last; ++code) {
      f += glyph_of(glyph, static_cast<uint16_t>(code), width, height);
    }
  }
  return f;
}

std::string headerless(int height, GlyphFn glyph) {
  std::string f;
  for (int code = 0; code < 256; ++code) f += glyph_of(glyph, code, 8, height);
  return f;
}

FontxView::FontxView(std::string bytes, std::optional<size_t> block_count)
    : data(std::move(bytes)) {
  if (data.size() >= 17 && data.compare(0, 6, "FONTX2") == 0) {
    has_header = true;
    name = data.substr(6, 8);
    width = static_cast<uint8_t>(data[14]);
    height = static_cast<uint8_t>(data[15]);
    code_type = static_cast<uint8_t>(data[16]);
    header_length = 17;
    if (code_type != 0) {
      if (data.size() < 18) return;
      size_t n = block_count.value_or(static_cast<uint8_t>(data[17]));
      if (data.size() < 18 + 4 * n) return;
      for (size_t i = 0; i < n; ++i)
        blocks.push_back({get16(data, 18 + 4 * i), get16(data, 20 + 4 * i)});
      header_length = 18 + 4 * n;
    }
  } else if (!data.empty() && data.size() % 256 == 0) {
    width = 8;
    height = static_cast<int>(data.size() / 256);
  } else {
    return;
  }
  bytes_per_glyph = glyph_bytes(width, height);
  valid = true;
}

std::optional<size_t> FontxView::offset(uint16_t code) const {
  if (!valid) return std::nullopt;
  if (!double_byte()) {
    if (code > 255) return std::nullopt;
    return header_length + bytes_per_glyph * code;
  }
  size_t index = 0;
  for (auto [first, last] : blocks) {
    if (code >= first && code <= last)
      return header_length + bytes_per_glyph * (index + code - first);
    if (last >= first) index += last - first + 1;
  }
  return std::nullopt;
}

std::string FontxView::glyph(uint16_t code) const {
  auto at = offset(code);
  if (!at || *at + bytes_per_glyph > data.size()) return {};
  return data.substr(*at, bytes_per_glyph);
}

std::vector<uint16_t> FontxView::codes() const {
  std::vector<uint16_t> out;
  if (!valid) return out;
  if (!double_byte()) {
    for (int c = 0; c < 256; ++c) out.push_back(static_cast<uint16_t>(c));
    return out;
  }
  for (auto [first, last] : blocks) {
    for (uint32_t c = first; c <= last; ++c) out.push_back(static_cast<uint16_t>(c));
  }
  return out;
}

}  // namespace kdjtest
