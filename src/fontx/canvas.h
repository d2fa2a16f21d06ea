// A picture of dots, one bit a dot (1 lit), rows padded to whole bytes: what the PNG sheet,
// the drawing of a text and the sheet of a diff are drawn on before they are scaled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fontx {

struct SheetImage;

struct Canvas {
  int width, height;
  size_t stride;
  std::vector<uint8_t> bits;
  Canvas(int w, int h)
      : width(w), height(h), stride(static_cast<size_t>((w + 7) / 8)), bits(stride * h + 1, 0) {}
  // Draws a w x h glyph pattern with its top left dot at (x, y); it must fit.
  void pattern(int x, int y, int w, int h, std::string_view glyph) {
    const size_t glyph_stride = static_cast<size_t>((w + 7) / 8);
    if (glyph.size() < glyph_stride * static_cast<size_t>(h)) return;
    const int shift = x % 8;
    const uint8_t last_mask =
        static_cast<uint8_t>(0xFF00 >> (w - 8 * (static_cast<int>(glyph_stride) - 1)));
    for (int row = 0; row < h; ++row) {
      uint8_t* dst = bits.data() + static_cast<size_t>(y + row) * stride + x / 8;
      const char* src = glyph.data() + row * glyph_stride;
      for (size_t b = 0; b < glyph_stride; ++b) {
        uint8_t v = static_cast<uint8_t>(src[b]);
        if (b + 1 == glyph_stride) v &= last_mask;  // the dots past the width are not drawn
        dst[b] |= static_cast<uint8_t>(v >> shift);
        if (shift) dst[b + 1] |= static_cast<uint8_t>(v << (8 - shift));
      }
    }
  }
  void set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] |=
          static_cast<uint8_t>(0x80 >> (x % 8));
  }
  bool lit(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] & (0x80 >> (x % 8)));
  }
  // The outline of a w x h box with its top left dot at (x, y).
  void box(int x, int y, int w, int h) {
    for (int i = 0; i < w; ++i) set(x + i, y), set(x + i, y + h - 1);
    for (int j = 0; j < h; ++j) set(x, y + j), set(x + w - 1, y + j);
  }
};

}  // namespace fontx
