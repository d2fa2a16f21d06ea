// A font reader that hands out a fixed glyph per code and records the codes it was asked for.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "pc/font_driver.h"

namespace kdjtest {

class FakeReader : public pc::FontReader {
 public:
  FakeReader(uint8_t width, uint8_t height) : width_(width), height_(height) {}

  // The glyph delivered for a code: set by set_glyph, or bytes that depend on code and position.
  std::string glyph(uint16_t code) const {
    if (auto it = glyphs_.find(code); it != glyphs_.end()) return it->second;
    std::string g(static_cast<size_t>((width_ + 7) / 8) * height_, '\0');
    uint32_t state = code * 2654435761u + width_;
    for (auto& c : g) {
      state = state * 1664525u + 1013904223u;
      c = static_cast<char>(state >> 24);
    }
    return g;
  }
  void set_glyph(uint16_t code, std::string bytes) {
    bytes.resize(static_cast<size_t>((width_ + 7) / 8) * height_, '\0');
    glyphs_[code] = std::move(bytes);
  }

  uint16_t read(uint16_t code, uint8_t* destination) override {
    codes.push_back(code);
    std::string g = glyph(code);
    std::memcpy(destination, g.data(), g.size());
    return 0;
  }
  uint8_t width() const override { return width_; }
  uint8_t height() const override { return height_; }

  std::vector<uint16_t> codes;  // every code read, in order

 private:
  uint8_t width_, height_;
  std::map<uint16_t, std::string> glyphs_;
};

}  // namespace kdjtest
