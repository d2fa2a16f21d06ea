#include "screen/glyph_ops.h"

#include <algorithm>
#include <cstring>

#include "screen/graphics.h"

namespace kdj {

namespace {

// The magnifier fits a glyph into 192 x 192 pixels (24 byte columns), 8 pixels a dot up to
// 24 dots, at least 3 (a 64-dot side).
constexpr int kMagnifierSpan = 192;
constexpr int kSmallestCell = 3;

// The largest side the scratch serves: 24 dots in 144 bytes, 64 in 512.
int scratch_side(const Program& p) {
  return p.screen.glyph_buffer.size() >= kBigGlyphScratch ? kBigGlyphSide : kGlyphSide;
}

// Patterns outside the fonts' sizes, or shorter than their shape, are left alone.
bool usable(const Program& p, const Bytes& pattern, int width, int height) {
  const int side = scratch_side(p);
  return width >= 1 && width <= side && height >= 1 && height <= side &&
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

// An 8 x 8 block of dots, its rows the bytes from the most significant, turned about its
// diagonal: row m of the result is column m.
constexpr uint64_t transposed(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x = x ^ t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x = x ^ t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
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
  if (!usable(p, pattern, width, height)) return;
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
  // One working row per source column, as many as the scratch's side, each of the bytes the
  // scratch leaves it: 24 rows of 6 bytes (48 dots), or 64 of 8.
  const int side = scratch_side(p);
  const int row_bytes = static_cast<int>(p.screen.glyph_buffer.size()) / side;
  if (width < 1 || width > side || height < 1 || height > 8 * row_bytes) return;
  const int n = (width + 7) / 8;
  const int out_n = (height + 7) / 8;
  if (source.size() < static_cast<size_t>(n) * height ||
      destination.size() < static_cast<size_t>(out_n) * width) {
    return;
  }
  uint8_t* work = p.screen.glyph_buffer.data();
  std::memset(work, 0, static_cast<size_t>(side) * row_bytes);
  // Working row c takes source column c from the bottom row up: the dot of row y lands
  // height - 1 - y dots from its left end, where the rows after it would have pushed it. Eight
  // rows from the bottom by eight columns at a time: a block of 8 x 8 dots transposed.
  const auto* src = reinterpret_cast<const uint8_t*>(source.data());
  for (int i = 0; i < (height + 7) / 8; ++i) {
    for (int j = 0; j < n; ++j) {
      uint64_t block = 0;
      for (int k = 0; k < 8; ++k) {
        const int y = height - 1 - (8 * i + k);
        block = block << 8 | (y >= 0 ? src[y * n + j] : 0);
      }
      block = transposed(block);
      for (int m = 0; m < 8; ++m)
        work[(8 * j + m) * row_bytes + i] = static_cast<uint8_t>(block >> (56 - 8 * m));
    }
  }
  // Every source byte has been read, so the destination may be the source itself.
  uint8_t* out = bytes_of(destination);
  for (int c = 0; c < width; ++c) std::memcpy(out + c * out_n, work + c * row_bytes, out_n);
}

void overlay_glyph(Bytes& destination, const Bytes& source) {
  const size_t count = std::min(destination.size(), source.size());
  for (size_t i = 0; i < count; ++i) destination[i] = static_cast<char>(destination[i] | source[i]);
}

int16_t magnifier_cell(int16_t width, int16_t height) {
  const int fit =
      std::min(kMagnifierSpan / std::max<int>(width, 1), kMagnifierSpan / std::max<int>(height, 1));
  return static_cast<int16_t>(std::clamp(fit, kSmallestCell, 8));
}

int16_t magnified_columns(int16_t width, int16_t height) {
  return static_cast<int16_t>((magnifier_cell(width, height) * std::max<int>(width, 0) + 7) / 8);
}

int16_t magnified_rows(int16_t width, int16_t height) {
  return static_cast<int16_t>((magnifier_cell(width, height) * std::max<int>(height, 0) + 3) / 4 *
                              4);
}

namespace {

// A magnifier cell of c x c pixels (c from 3 to 8), one c-bit mask a pixel row, the most
// significant of the c bits leftmost. A set dot is a block of c - 1 x c - 1 pixels, its
// cell's last column and row clear; a clear dot one pixel at the middle of that block. The
// cursor is a plus over the dot, cut out of the block of a set dot; in cells of 3 and 4
// pixels, too small for a plus, the whole cell reversed. At 8 pixels these are the images
// 00 00 00 10 00 00 00 00, FE FE FE FE FE FE FE 00, 00 18 18 7E 7E 18 18 00 and
// FE E6 E6 80 80 E6 E6 00.
struct CellImages {
  uint8_t set[8], clear[8], cursor_set[8], cursor_clear[8];
  uint8_t middle;  // the row of the clear dot's pixel
};

constexpr CellImages cell_images(int c) {
  CellImages m{};
  const int full = (1 << c) - 1;
  const int body = full & ~1;  // the last column clear
  const int middle = (c - 2) / 2;
  m.middle = static_cast<uint8_t>(middle);
  // The plus: bars on [lo, hi] reaching from 1 to `reach`.
  const int lo = (c - 2) / 2, hi = c / 2, reach = c % 2 == 0 ? c - 2 : c - 3;
  auto bits = [c](int from, int to) {
    int v = 0;
    for (int x = from; x <= to; ++x) v |= 1 << (c - 1 - x);
    return v;
  };
  for (int i = 0; i < c; ++i) {
    const int set = i < c - 1 ? body : 0;
    const int clear = i == middle ? bits(middle, middle) : 0;
    int plus = 0;
    if (i >= lo && i <= hi) plus |= bits(1, reach);
    if (i >= 1 && i <= reach) plus |= bits(lo, hi);
    m.set[i] = static_cast<uint8_t>(set);
    m.clear[i] = static_cast<uint8_t>(clear);
    m.cursor_set[i] = static_cast<uint8_t>(c >= 5 ? set ^ plus : full & ~set);
    m.cursor_clear[i] = static_cast<uint8_t>(c >= 5 ? plus : full & ~clear);
  }
  return m;
}

// For each cell size, a pattern byte's eight dots as the c bytes of their 8 x c pixels (and
// zeros after them): the rows of the set dots' blocks, and the clear dot's row, which adds
// their pixels.
struct CellRows {
  CellImages image;
  uint8_t block[256][8];
  uint8_t middle[256][8];
};

constexpr CellRows cell_rows(int c) {
  CellRows r{};
  r.image = cell_images(c);
  const uint64_t body = r.image.set[0];
  const uint64_t pixel = r.image.clear[r.image.middle];
  for (int v = 0; v < 256; ++v) {
    uint64_t block = 0, middle = 0;
    for (int k = 0; k < 8; ++k) {
      const bool set = (v >> (7 - k)) & 1;
      const int shift = 64 - c * (k + 1);
      block |= (set ? body : 0) << shift;
      middle |= (set ? body : pixel) << shift;
    }
    for (int b = 0; b < 8; ++b) {
      r.block[v][b] = static_cast<uint8_t>(block >> (56 - 8 * b));
      r.middle[v][b] = static_cast<uint8_t>(middle >> (56 - 8 * b));
    }
  }
  return r;
}

constexpr CellRows kCellRows[] = {cell_rows(3), cell_rows(4), cell_rows(5),
                                  cell_rows(6), cell_rows(7), cell_rows(8)};

// Sets the c pixels of dot x in a composed row to an image row.
void put_cell(uint8_t* row, int c, int x, uint8_t image) {
  for (int b = 0; b < c; ++b) {
    const int at = c * x + b;
    const auto mask = static_cast<uint8_t>(0x80 >> (at & 7));
    if ((image >> (c - 1 - b)) & 1)
      row[at >> 3] |= mask;
    else
      row[at >> 3] &= static_cast<uint8_t>(~mask);
  }
}

// A row of up to a few dozen bytes, eight at a time: cheaper than a copy of any length.
void copy_row(uint8_t* to, const uint8_t* from, int n) {
  int j = 0;
  for (; j + 8 <= n; j += 8) std::memcpy(to + j, from + j, 8);
  for (; j < n; ++j) to[j] = from[j];
}

}  // namespace

void draw_magnified(Program& p, const Bytes& pattern, int16_t column, int16_t row, int16_t width,
                    int16_t height) {
  if (width <= 0 || height <= 0) return;
  const int c = magnifier_cell(width, height);
  const CellRows& cells = kCellRows[c - kSmallestCell];
  // Dots beyond 256 a row have no cells: no font is that wide.
  const int dots = std::min<int>(width, 256);
  const int n = (width + 7) / 8, used = (dots + 7) / 8;
  const int columns = (c * dots + 7) / 8;
  const auto last_mask =
      static_cast<uint8_t>((c * dots) % 8 == 0 ? 0xFF : 0xFF << (8 - (c * dots) % 8));
  const int cursor_x = width - p.screen.cursor_dx;
  const int cursor_y = height - p.screen.cursor_dy;
  const int32_t top_line = (static_cast<int32_t>(row) & ~3) / 4;
  // The composed rows of one dot row: the blocks' rows, the clear dots' row, the cursor's.
  // Eight bytes over, for the last pattern byte's cells copied whole.
  uint8_t block[256 + 8], middle[256 + 8], marked[256];
  static constexpr uint8_t kGap[256] = {};
  pc::Video& video = p.pc.video;
  for (int y = 0; y < height; ++y) {
    const int32_t first = c * y;
    if ((top_line + first / 4) * 80 + column >= kBankBytes) break;
    if ((top_line + (first + c - 1) / 4) * 80 + column + columns <= 0) continue;
    for (int j = 0; j < used; ++j) {
      const size_t at = static_cast<size_t>(y) * n + j;
      const uint8_t v = at < pattern.size() ? static_cast<uint8_t>(pattern[at]) : 0;
      std::memcpy(block + c * j, cells.block[v], 8);
      std::memcpy(middle + c * j, cells.middle[v], 8);
    }
    block[columns - 1] &= last_mask;
    middle[columns - 1] &= last_mask;
    const bool cursor_row = y == cursor_y && cursor_x >= 0 && cursor_x < dots;
    bool cursor_set = false;
    if (cursor_row) {
      const size_t at = static_cast<size_t>(y) * n + cursor_x / 8;
      cursor_set =
          at < pattern.size() && ((static_cast<uint8_t>(pattern[at]) << (cursor_x % 8)) & 0x80);
    }
    for (int i = 0; i < c; ++i) {
      const uint8_t* out = i == c - 1 ? kGap : i == cells.image.middle ? middle : block;
      if (cursor_row) {
        std::memcpy(marked, out, static_cast<size_t>(columns));
        put_cell(marked, c, cursor_x,
                 cursor_set ? cells.image.cursor_set[i] : cells.image.cursor_clear[i]);
        out = marked;
      }
      const int32_t at = (top_line + (first + i) / 4) * 80 + column;
      const int bank = (first + i) & 3;
      if (at >= 0 && at + columns <= kBankBytes) {
        copy_row(video.memory.data() + 0x2000 * bank + at, out, columns);
        continue;
      }
      for (int j = 0; j < columns && at + j < kBankBytes; ++j)
        store_screen_byte(video, bank, at + j, out[j]);
    }
  }
}

}  // namespace kdj
