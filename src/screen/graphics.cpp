#include "screen/graphics.h"

#include <algorithm>

#include "screen/text_output.h"

namespace kdj {

namespace {

// Copies `height` rows of `n` bytes to the screen from (column, row AND FFFCh) down, one
// pixel row per row; byte_at(i) gives the i-th byte in row order, already final.
template <typename ByteAt>
void put_rows(pc::Video& video, int32_t column, int32_t row, int32_t n, int32_t height,
              ByteAt byte_at) {
  if (n <= 0 || height <= 0) return;
  const int32_t first_line = (row & ~3) / 4;
  for (int32_t r = 0; r < height; ++r) {
    const int32_t start = (first_line + r / 4) * 80 + column;
    if (start >= kBankBytes) break;  // every later row lies further on
    if (start + n <= 0) continue;
    const int bank = r & 3;
    for (int32_t j = std::max(0, -start); j < n && start + j < kBankBytes; ++j) {
      store_screen_byte(video, bank, start + j, byte_at(r, j));
    }
  }
}

constexpr int32_t ceil_div(int32_t a, int32_t b) {
  return a >= 0 ? (a + b - 1) / b : -(-a / b);
}

constexpr uint8_t last_byte_mask(int32_t width) {
  return width % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - width % 8));
}

}  // namespace

void draw_glyph(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                int16_t height, int16_t reverse) {
  if (width <= 0 || height <= 0) return;
  const int32_t n = (width + 7) / 8;
  const uint8_t flip = (reverse & 0xFF) != 0 ? 0xFF : 0x00;
  const uint8_t mask = last_byte_mask(width);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pattern.data());
  const size_t size = pattern.size();
  if (size >= static_cast<size_t>(n) * height) {
    uint8_t* memory = p.pc.video.memory.data();
    const int32_t first_line = (static_cast<int32_t>(row) & ~3) / 4;
    for (int32_t r = 0; r < height; ++r) {
      const int32_t start = (first_line + r / 4) * 80 + column;
      if (start >= kBankBytes) break;
      if (start + n <= 0) continue;
      if (start < 0 || start + n > kBankBytes) {
        for (int32_t j = 0; j < n; ++j) {
          const auto b = static_cast<uint8_t>(bytes[r * n + j] ^ flip);
          store_screen_byte(p.pc.video, r & 3, start + j, j == n - 1 ? b & mask : b);
        }
        continue;
      }
      uint8_t* out = memory + 0x2000 * (r & 3) + start;
      const uint8_t* in = bytes + r * n;
      for (int32_t j = 0; j < n - 1; ++j) out[j] = static_cast<uint8_t>(in[j] ^ flip);
      out[n - 1] = static_cast<uint8_t>((in[n - 1] ^ flip) & mask);
    }
    return;
  }
  // A short pattern: the bytes beyond its end are taken as 0.
  put_rows(p.pc.video, column, row, n, height, [&](int32_t r, int32_t j) {
    const size_t i = static_cast<size_t>(r) * n + j;
    const auto b = static_cast<uint8_t>((i < size ? bytes[i] : 0) ^ flip);
    return j == n - 1 ? static_cast<uint8_t>(b & mask) : b;
  });
}

void fill_box(Program& p, int16_t x1, int16_t l1, int16_t x2, int16_t l2, int16_t pattern) {
  const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
  const int32_t top = std::min(l1, l2), bottom = std::max(l1, l2);
  const uint8_t pat = static_cast<uint8_t>(pattern & 0xFF);
  // Lines wholly before or after the shown bytes of a bank are skipped, not walked.
  int32_t line = top;
  if (line * 80 + right < 0) line = ceil_div(-right, 80);
  for (; line <= bottom && line * 80 + left < kBankBytes; ++line) {
    const int32_t i = line - top;
    for (int bank = 0; bank < 4; ++bank) {
      const int shift = (4 * i + bank) % 8;
      const uint8_t v = static_cast<uint8_t>((pat >> shift) | (pat << (8 - shift)));
      const int32_t from = std::max(line * 80 + left, 0);
      const int32_t to = std::min(line * 80 + right, kBankBytes - 1);
      for (int32_t o = from; o <= to; ++o) p.pc.video.memory[0x2000 * bank + o] = v;
    }
  }
}

namespace {

const Bytes kTopLeft("\x00\x00\x00\x00\x00\x07\x07\x06", 8);
const Bytes kTopRight("\x00\x00\x00\x00\x00\xC0\xC0\xC0", 8);
const Bytes kTopEdge("\x00\x00\x00\x00\x00\xFF\xFF\x00", 8);
const Bytes kBottomEdge("\xFF\xFF\x00\x00\x00\x00\x00\x00", 8);
const Bytes kBottomLeft("\x07\x07\x00\x00\x00\x00\x00\x00", 8);
const Bytes kBottomRight("\xC0\xC0\x00\x00\x00\x00\x00\x00", 8);

// A piece of `height` rows holding `value` in every row, as draw_glyph would draw it.
void draw_edge(Program& p, int32_t column, int32_t row, int32_t height, uint8_t value) {
  put_rows(p.pc.video, column, row, 1, height, [value](int32_t, int32_t) { return value; });
}

}  // namespace

void draw_frame(Program& p, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const auto top = static_cast<int16_t>(y1 - 8);
  const auto left = static_cast<int16_t>(x1 - 1);
  draw_glyph(p, kTopLeft, left, top, 8, 8, 0);
  draw_glyph(p, kTopRight, x2, top, 8, 8, 0);
  for (int32_t c = x1; c < x2; ++c) {
    draw_glyph(p, kTopEdge, static_cast<int16_t>(c), top, 8, 8, 0);
    draw_glyph(p, kBottomEdge, static_cast<int16_t>(c), y2, 8, 8, 0);
  }
  draw_glyph(p, kBottomLeft, left, y2, 8, 8, 0);
  draw_glyph(p, kBottomRight, x2, y2, 8, 8, 0);
  draw_edge(p, left, y1, y2 - y1, 0x06);
  draw_edge(p, x2, y1, y2 - y1, 0xC0);
}

void show_status(Program& p) {
  draw_text(p, p.screen.status_text, 0, 0, 1);
  p.screen.status_text.clear();
}

int16_t blink_phase(Program& p) {
  return (p.pc.timer.ticks() & 8) ? 8 : 0;
}

Bytes hex_text(uint16_t value, int digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  Bytes out(static_cast<size_t>(std::max(digits, 0)), '0');
  uint32_t v = value;
  for (size_t i = out.size(); i > 0 && v != 0; --i, v >>= 4) out[i - 1] = kDigits[v & 0xF];
  return out;
}

Bytes code_point_text(uint16_t code) {
  return "U+" + hex_text(code, 4);
}

}  // namespace kdj
