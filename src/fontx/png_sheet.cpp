#include "fontx/png_sheet.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "fontx/codes.h"

namespace fontx {

namespace {

constexpr int kMaxScale = 64;
constexpr int64_t kMaxSide = 1 << 17;  // pixels

std::string hex(unsigned v, int digits) {
  static const char table[] = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = table[v & 0xF];
  return s;
}

// The sheet before scaling, one byte a dot (1 lit).
struct Canvas {
  int width, height;
  std::vector<uint8_t> dots;
  Canvas(int w, int h) : width(w), height(h), dots(static_cast<size_t>(w) * h, 0) {}
  void pattern(int x, int y, int w, int h, std::string_view bits) {
    size_t stride = static_cast<size_t>((w + 7) / 8);
    if (bits.size() < stride * static_cast<size_t>(h)) return;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col)
        if (static_cast<uint8_t>(bits[row * stride + col / 8]) & (0x80 >> (col % 8)))
          dots[static_cast<size_t>(y + row) * width + x + col] = 1;
  }
};

void write_to_string(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

void ignore_warning(png_structp, png_const_charp) {}

// Encodes the canvas, each dot `scale` pixels square; false on a libpng error.
bool encode(const Canvas& canvas, int scale, bool invert, const std::string& layout,
            std::string& out) {
  const int width = canvas.width * scale, height = canvas.height * scale;
  std::vector<png_byte> row(static_cast<size_t>((width + 7) / 8));
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Nothing below owns memory that a longjmp would skip.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, write_to_string, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 1,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_text text[2] = {};
  text[0].compression = PNG_TEXT_COMPRESSION_NONE;
  text[0].key = const_cast<char*>("Software");
  text[0].text = const_cast<char*>("kdj-font");
  text[1].compression = PNG_TEXT_COMPRESSION_NONE;
  text[1].key = const_cast<char*>("kdj-font layout");
  text[1].text = const_cast<char*>(layout.c_str());
  png_set_text(png, info, text, 2);
  png_write_info(png, info);
  const uint8_t ink = invert ? 1 : 0;  // gray level of a lit dot: 0 black
  for (int y = 0; y < canvas.height; ++y) {
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* dots = canvas.dots.data() + static_cast<size_t>(y) * canvas.width;
    for (int x = 0; x < width; ++x) {
      uint8_t level = dots[x / scale] ? ink : static_cast<uint8_t>(1 - ink);
      if (level) row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
    }
    for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<uint16_t> SheetLayout::code_at(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= static_cast<int>(rows.size()))
    return std::nullopt;
  uint16_t first = rows[static_cast<size_t>(row)];
  if (kind != SheetKind::jis_grid) return static_cast<uint16_t>(first + column);
  uint16_t sjis = jis_to_sjis(static_cast<uint16_t>(first + column));
  if (!sjis) return std::nullopt;
  return sjis;
}

std::optional<std::pair<int, int>> SheetLayout::cell_of(uint16_t code) const {
  uint16_t key = code;
  if (kind == SheetKind::jis_grid) {
    key = sjis_to_jis(code);
    if (!key) return std::nullopt;
  } else if (kind == SheetKind::single_byte && code > 0xFF) {
    return std::nullopt;
  }
  uint16_t row_code = kind == SheetKind::jis_grid ? static_cast<uint16_t>((key & 0xFF00) | 0x21)
                      : kind == SheetKind::single_byte ? static_cast<uint16_t>(key & 0xF0)
                                                       : static_cast<uint16_t>(key & 0xFF00);
  auto it = std::lower_bound(rows.begin(), rows.end(), row_code);
  if (it == rows.end() || *it != row_code) return std::nullopt;
  return std::make_pair(key - row_code, static_cast<int>(it - rows.begin()));
}

std::string SheetLayout::describe() const {
  std::string text = kind == SheetKind::single_byte ? "single-byte"
                     : kind == SheetKind::jis_grid  ? "shift-jis"
                                                    : "unicode";
  text += " cell " + std::to_string(cell_width) + "x" + std::to_string(cell_height) + " columns " +
          std::to_string(columns) + " rows";
  for (uint16_t r : rows) text += " " + hex(r, kind == SheetKind::single_byte ? 2 : 4);
  return text;
}

SheetLayout sheet_layout(const Font& font, bool unicode_codes) {
  SheetLayout l;
  l.cell_width = font.width;
  l.cell_height = font.height;
  if (!font.double_byte()) {
    for (uint16_t r = 0; r < 256; r += 16) l.rows.push_back(r);
  } else if (!unicode_codes) {
    l.kind = SheetKind::jis_grid;
    l.columns = 94;
    for (uint16_t r = 0x21; r <= 0x7E; ++r) l.rows.push_back(static_cast<uint16_t>(r << 8 | 0x21));
  } else {
    l.kind = SheetKind::unicode_rows;
    l.columns = 256;
    std::vector<bool> used(256, false);
    for (const Block& b : font.blocks)
      for (uint32_t high = b.first >> 8; b.last >= b.first && high <= (b.last >> 8u); ++high)
        used[high] = true;
    for (uint16_t r = 0; r < 256; ++r)
      if (used[r]) l.rows.push_back(static_cast<uint16_t>(r << 8));
  }
  return l;
}

std::optional<std::string> png_sheet(const Font& font, const SheetOptions& o,
                                     std::vector<uint16_t>* left_out, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (o.scale < 1 || o.scale > kMaxScale) return fail("the scale is not 1 to 64");
  if (font.width < 1 || font.height < 1) return fail("the glyphs have no size");
  const SheetLayout layout = sheet_layout(font, o.unicode_codes);
  const LabelFont* labels =
      o.labels && o.labels->width > 0 && o.labels->height > 0 && o.labels->glyph ? o.labels
                                                                                 : nullptr;
  const int pitch_x = font.width + 1, pitch_y = font.height + 1;
  const int label_digits = layout.kind == SheetKind::single_byte ? 2 : 4;
  const int left = labels ? label_digits * labels->width + 1 : 0;
  const bool column_labels = labels && layout.kind == SheetKind::single_byte;
  const int top = column_labels ? labels->height + 1 : 0;
  const int64_t width = left + int64_t{layout.columns} * pitch_x + 1;
  const int64_t height = top + int64_t{static_cast<int>(layout.rows.size())} * pitch_y + 1;
  if (width * o.scale > kMaxSide || height * o.scale > kMaxSide)
    return fail("the sheet would be too large; use a smaller scale");
  Canvas canvas(static_cast<int>(width), static_cast<int>(height));

  std::vector<uint16_t> codes = font.codes();
  for (size_t i = 0; i < codes.size(); ++i) {
    std::optional<std::pair<int, int>> cell = layout.cell_of(codes[i]);
    if (!cell) {
      if (left_out) left_out->push_back(codes[i]);
      continue;
    }
    canvas.pattern(left + 1 + cell->first * pitch_x, top + 1 + cell->second * pitch_y, font.width,
                   font.height, font.glyph(i));
  }
  if (labels) {
    // A label is drawn only where it does not run into the one before it.
    auto text = [&](int x, int y, const std::string& s) {
      for (size_t k = 0; k < s.size(); ++k) {
        int gx = x + static_cast<int>(k) * labels->width;
        if (gx + labels->width > canvas.width || y + labels->height > canvas.height) return;
        canvas.pattern(gx, y, labels->width, labels->height, labels->glyph(s[k]));
      }
    };
    int free_y = 0;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
      int y = top + 1 + static_cast<int>(r) * pitch_y;
      if (y < free_y) continue;
      std::optional<uint16_t> code = layout.code_at(0, static_cast<int>(r));
      text(0, y, hex(code.value_or(layout.rows[r]), label_digits));
      free_y = y + labels->height;
    }
    int free_x = 0;
    for (int c = 0; column_labels && c < layout.columns; ++c) {
      int x = left + 1 + c * pitch_x + (font.width - labels->width) / 2;
      if (x < free_x || x < left) continue;
      text(x, 0, hex(static_cast<unsigned>(c), 1));
      free_x = x + labels->width;
    }
  }
  std::string out;
  if (!encode(canvas, o.scale, o.invert, layout.describe(), out)) return fail("libpng failed");
  return out;
}

}  // namespace fontx
