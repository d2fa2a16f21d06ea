#include "screen/glyph_ops.h"

#include <algorithm>
#include <cstring>

#include "screen/graphics.h"

namespace kdj {

namespace {

constexpr int kMaxSide = 24;

// Patterns outside the fonts' sizes, or shorter than their shape, are left alone: the
// scratch is sized for 24 x 24.
bool usable(const Bytes& pattern, int width, int height) {
  return width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide &&
         pattern.size() >= static_cast<size_t>((width + 7) / 8 * height);
}

uint8_t* bytes_of(Bytes& pattern) {
  return reinterpret_cast<uint8_t*>(pattern.data());
}

constexpr uint8_t used_bits(int width) {
  return width % 8 == 0 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - width % 8));
}

// The mirror and the sideways moves: each row unpacked into one byte per dot, then packed
// back in a new order.
void rebuild_rows(uint8_t* pattern, uint8_t* dots, int width, int height,
                  GlyphOperation operation) {
  const int n = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pattern + y * n;
    for (int x = 0; x < width; ++x) dots[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    std::memset(row, 0, n);
    for (int x = 0; x < width; ++x) {
      int from;
      if (operation == GlyphOperation::mirror_left_right) {
        from = width - 1 - x;
      } else if (operation == GlyphOperation::move_left) {
        from = x + 1 == width ? 0 : x + 1;
      } else {
        from = x == 0 ? width - 1 : x - 1;
      }
      row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | dots[from] << (7 - (x & 7)));
    }
  }
}

void mirror_rows(uint8_t* pattern, uint8_t* scratch, int n, int height) {
  for (int y = 0; y < height; ++y) std::memcpy(scratch + (height - 1 - y) * n, pattern + y * n, n);
  std::memcpy(pattern, scratch, static_cast<size_t>(n) * height);
}

}  // namespace

void set_cursor_cell(Program& p, int16_t width, int16_t height, int16_t column, int16_t row) {
  p.screen.cursor_dx = static_cast<uint8_t>(width - column + 1);
  p.screen.cursor_dy = static_cast<uint8_t>(height - row + 1);
}

int16_t dot_at_cursor(Program& p, Bytes& pattern, int16_t width, int16_t height, DotAction action) {
  const int x = width - p.screen.cursor_dx;
  const int y = height - p.screen.cursor_dy;
  if (x < 0 || x >= width || y < 0 || y >= height) return 0;
  const size_t at = static_cast<size_t>(y) * ((width + 7) / 8) + x / 8;
  if (at >= pattern.size()) return 0;
  const auto mask = static_cast<uint8_t>(0x80 >> (x % 8));
  auto& b = reinterpret_cast<uint8_t&>(pattern[at]);
  switch (action) {
    case DotAction::set:
      b |= mask;
      break;
    case DotAction::clear:
      b &= static_cast<uint8_t>(~mask);
      break;
    case DotAction::toggle:
      b ^= mask;
      break;
    default:
      break;
  }
  return b & mask;
}

void transform_glyph(Program& p, Bytes& pattern, int16_t width, int16_t height,
                     GlyphOperation operation) {
  if (!usable(pattern, width, height)) return;
  uint8_t* bytes = bytes_of(pattern);
  uint8_t* scratch = p.screen.glyph_buffer.data();
  const int n = (width + 7) / 8;
  const size_t row_bytes = static_cast<size_t>(n);
  switch (operation) {
    case GlyphOperation::mirror_left_right:
    case GlyphOperation::move_left:
    case GlyphOperation::move_right:
      rebuild_rows(bytes, scratch, width, height, operation);
      break;
    case GlyphOperation::mirror_top_bottom:
      mirror_rows(bytes, scratch, n, height);
      break;
    case GlyphOperation::move_up:
      std::memcpy(scratch, bytes, row_bytes);
      std::memmove(bytes, bytes + n, row_bytes * (height - 1));
      std::memcpy(bytes + n * (height - 1), scratch, row_bytes);
      break;
    case GlyphOperation::move_down:
      std::memcpy(scratch, bytes + n * (height - 1), row_bytes);
      std::memmove(bytes + n, bytes, row_bytes * (height - 1));
      std::memcpy(bytes, scratch, row_bytes);
      break;
    case GlyphOperation::invert: {
      if ((p.screen.shift_state & pc::kCtrl) == 0) break;
      const uint8_t last = used_bits(width);
      for (int y = 0; y < height; ++y) {
        uint8_t* row = bytes + y * n;
        for (int j = 0; j < n - 1; ++j) row[j] = static_cast<uint8_t>(~row[j]);
        row[n - 1] = static_cast<uint8_t>(~row[n - 1] & last);
      }
      break;
    }
    case GlyphOperation::half_turn:
      mirror_rows(bytes, scratch, n, height);
      rebuild_rows(bytes, scratch, width, height, GlyphOperation::mirror_left_right);
      break;
    default:
      break;
  }
}

void rotate_square(Program& p, const Bytes& source, Bytes& destination, int16_t width,
                   int16_t height) {
  // Working rows of 48 dots take source columns of up to 48 dots.
  if (width < 1 || width > kMaxSide || height < 1 || height > 48) return;
  const int n = (width + 7) / 8;
  const int out_n = (height + 7) / 8;
  if (source.size() < static_cast<size_t>(n) * height ||
      destination.size() < static_cast<size_t>(out_n) * width) {
    return;
  }
  uint8_t* work = p.screen.glyph_buffer.data();
  constexpr int kRow = 6;
  std::memset(work, 0, 24 * kRow);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(source.data()) + y * n;
    for (int c = 0; c < width; ++c) {
      uint8_t* w = work + c * kRow;
      for (int j = kRow - 1; j > 0; --j) w[j] = static_cast<uint8_t>(w[j] >> 1 | w[j - 1] << 7);
      const int dot = (row[c >> 3] >> (7 - (c & 7))) & 1;
      w[0] = static_cast<uint8_t>(w[0] >> 1 | dot << 7);
    }
  }
  // Every source byte has been read, so the destination may be the source itself.
  uint8_t* out = bytes_of(destination);
  for (int c = 0; c < width; ++c) std::memcpy(out + c * out_n, work + c * kRow, out_n);
}

void overlay_glyph(Bytes& destination, const Bytes& source) {
  const size_t count = std::min(destination.size(), source.size());
  for (size_t i = 0; i < count; ++i) destination[i] = static_cast<char>(destination[i] | source[i]);
}

void draw_magnified(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                    int16_t height) {
  static constexpr uint8_t kClear[8] = {0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};
  static constexpr uint8_t kSet[8] = {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x00};
  static constexpr uint8_t kCursorClear[8] = {0x00, 0x18, 0x18, 0x7E, 0x7E, 0x18, 0x18, 0x00};
  static constexpr uint8_t kCursorSet[8] = {0xFE, 0xE6, 0xE6, 0x80, 0x80, 0xE6, 0xE6, 0x00};
  if (width <= 0 || height <= 0) return;
  const int n = (width + 7) / 8;
  const int cursor_x = width - p.screen.cursor_dx;
  const int cursor_y = height - p.screen.cursor_dy;
  const int32_t top_line = (static_cast<int32_t>(row) & ~3) / 4;
  pc::Video& video = p.pc.video;
  for (int y = 0; y < height; ++y) {
    const int32_t line = top_line + 2 * y;
    if (line * 80 + column >= kBankBytes) break;
    if ((line + 1) * 80 + column + width <= 0) continue;
    for (int x = 0; x < width && line * 80 + column + x < kBankBytes; ++x) {
      const size_t at = static_cast<size_t>(y) * n + x / 8;
      const bool set =
          at < pattern.size() && ((static_cast<uint8_t>(pattern[at]) << (x % 8)) & 0x80);
      const bool cursor = x == cursor_x && y == cursor_y;
      const uint8_t* image = cursor ? (set ? kCursorSet : kCursorClear) : (set ? kSet : kClear);
      for (int i = 0; i < 8; ++i) {
        store_screen_byte(video, i & 3, (line + i / 4) * 80 + column + x, image[i]);
      }
    }
  }
}

int16_t read_shift_flags(Program& p) {
  p.screen.shift_state = p.pc.keyboard.shift_flags();
  return p.screen.shift_state;
}

void set_shift_flags(Program& p, int16_t value) {
  p.screen.shift_state = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace kdj
