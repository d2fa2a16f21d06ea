/*
 * Lays a font's glyphs out in a grid of cells by character code and draws them on a one-bit
 * canvas, with optional hex labels along the edges. `sheet_layout` picks the grid and its rows,
 * `cell_of` then places each glyph, and `code_at` is the way back from cell to code. The finished
 * canvas stays unscaled inside the image; `SheetImage::row` applies scale and colours when a row
 * is asked for. The layout also goes into the image as text, so the grid can be known without the
 * font.
 */
#include "fontx/png_sheet.h"

#include <algorithm>

#include "codes/sjis.h"
#include "fontx/canvas.h"

namespace fontx {

namespace {

// The error text in `sheet_image` spells out this number, so the two change together.
constexpr int kMaxScale = 64;
// 2^27 dots come to 16 MiB of canvas.
constexpr int64_t kMaxDots = int64_t{1} << 27;  // of the sheet before scaling, a bit each

}  // namespace

// A row holds the code of its first cell, so the column is simply added. In the JIS grid that sum
// is a JIS code and still has to be turned into Shift-JIS; a zero from the conversion means the
// cell has no code.
std::optional<uint16_t> SheetLayout::code_at(int column, int row) const {
  if (column < 0 || column >= columns || row < 0 || row >= static_cast<int>(rows.size()))
    return std::nullopt;
  uint16_t first = rows[static_cast<size_t>(row)];
  if (kind != SheetKind::jis_grid) return static_cast<uint16_t>(first + column);
  uint16_t sjis = codes::jis_to_sjis(static_cast<uint16_t>(first + column));
  if (!sjis) return std::nullopt;
  return sjis;
}

// The inverse of `code_at`, giving column and row index. Shift-JIS 82A0h is JIS 2422h, so it
// belongs to the row starting at 2421h, in column 1.
std::optional<std::pair<int, int>> SheetLayout::cell_of(uint16_t code) const {
  uint16_t key = code;
  if (kind == SheetKind::jis_grid) {
    key = codes::sjis_to_jis(code);
    if (!key) return std::nullopt;
  } else if (kind == SheetKind::single_byte && code > 0xFF) {
    return std::nullopt;
  }
  uint16_t row_code = kind == SheetKind::jis_grid ? static_cast<uint16_t>((key & 0xFF00) | 0x21)
                      : kind == SheetKind::single_byte ? static_cast<uint16_t>(key & 0xF0)
                                                       : static_cast<uint16_t>(key & 0xFF00);
  // The binary search needs `rows` in ascending order, which `sheet_layout` ensures by adding them
  // from low to high.
  auto it = std::lower_bound(rows.begin(), rows.end(), row_code);
  if (it == rows.end() || *it != row_code) return std::nullopt;
  return std::make_pair(key - row_code, static_cast<int>(it - rows.begin()));
}

// Everything is written as words split by spaces, so the name goes out as hex digits: a space or
// control byte in it cannot break the text.
std::string SheetLayout::describe() const {
  std::string text = kind == SheetKind::single_byte ? "single-byte"
                     : kind == SheetKind::jis_grid  ? "shift-jis"
                                                    : "unicode";
  text += " cell " + std::to_string(cell_width) + "x" + std::to_string(cell_height) + " columns " +
          std::to_string(columns) + " rows";
  for (uint16_t r : rows) text += " " + hex(r, kind == SheetKind::single_byte ? 2 : 4);
  if (!name.empty()) {
    text += " name ";
    for (char c : name) text += hex(static_cast<uint8_t>(c), 2);
  }
  if (!blocks.empty()) text += " blocks";
  for (const Block& b : blocks) text += " " + hex(b.first, 4) + "-" + hex(b.last, 4);
  return text;
}

SheetLayout sheet_layout(const Font& font, bool unicode_codes) {
  SheetLayout l;
  l.cell_width = font.width;
  l.cell_height = font.height;
  l.name = name_field(font.name);
  // More blocks than a header counts come from a damaged file; its sheet is read by its lit cells.
  if (font.blocks.size() <= kMaxBlocks) l.blocks = font.blocks;
  if (!font.double_byte()) {
    for (uint16_t r = 0; r < 256; r += 16) l.rows.push_back(r);
  } else if (!unicode_codes) {
    l.kind = SheetKind::jis_grid;
    l.columns = 94;
    // Indexed by the high byte of the JIS code; only rows that some block reaches get a place on
    // the sheet.
    std::vector<bool> used(256, false);
    for (const Block& b : font.blocks)
      for (uint32_t c = b.first; c <= b.last; ++c)
        if (uint16_t jis = codes::sjis_to_jis(static_cast<uint16_t>(c))) used[jis >> 8] = true;
    for (uint16_t r = 0x21; r <= 0x7E; ++r)
      if (used[r]) l.rows.push_back(static_cast<uint16_t>(r << 8 | 0x21));
  } else {
    l.kind = SheetKind::unicode_rows;
    l.columns = 256;
    std::vector<bool> used(256, false);
    // The test of last against first matters for a reversed block such as 8150h-8140h: both ends
    // share the high byte 81h, so without it an empty block would claim a row.
    for (const Block& b : font.blocks)
      for (uint32_t high = b.first >> 8; b.last >= b.first && high <= (b.last >> 8u); ++high)
        used[high] = true;
    for (uint16_t r = 0; r < 256; ++r)
      if (used[r]) l.rows.push_back(static_cast<uint16_t>(r << 8));
  }
  return l;
}

SheetImage image_of(Canvas canvas, int scale, bool invert) {
  SheetImage image;
  image.width = int64_t{canvas.width} * scale;
  image.height = int64_t{canvas.height} * scale;
  image.scale = scale;
  image.invert = invert;
  image.dot_width = canvas.width;
  image.dot_height = canvas.height;
  image.dots = std::move(canvas.bits);
  return image;
}

// Writes `stride()` bytes to `out`. `y` counts unscaled dot rows, so the caller repeats each one
// `scale` times. A set bit is white in one-bit grey, hence lit dots come out as 0 unless inverted.
void SheetImage::row(int y, uint8_t* out) const {
  const uint8_t* row_dots = dots.data() + static_cast<size_t>(y) * ((dot_width + 7) / 8);
  const size_t bytes = stride();
  if (scale == 1) {
    for (size_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(invert ? row_dots[i] : ~row_dots[i]);
    return;
  }
  std::fill(out, out + bytes, 0);
  // At scale 3, pixels 6 to 8 all read dot 2.
  for (int64_t x = 0; x < width; ++x) {
    const int64_t dot = x / scale;
    const bool lit = row_dots[dot / 8] & (0x80 >> (dot % 8));
    if (lit == invert) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
}

result::Result<SheetImage, SheetError> sheet_image(const Font& font, const SheetOptions& o,
                                                   SheetReport* report) {
  using result::error;
  SheetReport local;
  SheetReport& out = report ? *report : local;
  // Cleared before the first check, so a failed call leaves no figures from an earlier one.
  out = {};
  if (o.scale < 1 || o.scale > kMaxScale)
    return error(SheetError::scale, "the scale is not 1 to 64");
  if (font.width < 1 || font.height < 1)
    return error(SheetError::no_size, "the glyphs have no size");
  const SheetLayout layout = sheet_layout(font, o.unicode_codes);
  if (layout.rows.empty())
    return error(SheetError::no_codes, "no code of the font has a place on a sheet");
  const LabelFont* labels =
      o.labels && o.labels->width > 0 && o.labels->height > 0 && o.labels->glyph ? o.labels
                                                                                 : nullptr;
  // Each cell carries a one-dot gap, and the extra 1 in the totals closes the far edge: 256
  // columns of 16-dot glyphs take 256 * 17 + 1 = 4353 dots.
  const int pitch_x = font.width + 1, pitch_y = font.height + 1;
  const int label_digits = layout.kind == SheetKind::single_byte ? 2 : 4;
  const int left = labels ? label_digits * labels->width + 1 : 0;
  const bool column_labels = labels && layout.kind == SheetKind::single_byte;
  const int top = column_labels ? labels->height + 1 : 0;
  const int64_t width = left + int64_t{layout.columns} * pitch_x + 1;
  const int64_t height = top + int64_t{static_cast<int>(layout.rows.size())} * pitch_y + 1;
  // The sides are tested first, so the areas are multiplied only once both are within bounds.
  if (width * o.scale > kMaxSheetSide || height * o.scale > kMaxSheetSide ||
      width * o.scale * height * o.scale > kMaxSheetPixels || width * height > kMaxDots)
    return error(SheetError::too_large, o.scale > 1
                                            ? "the sheet would be too large; use a smaller scale"
                                            : "the sheet would be too large");
  out.width = width * o.scale;
  out.height = height * o.scale;
  Canvas canvas(static_cast<int>(width), static_cast<int>(height));

  // Codes and glyphs run in the same order, so index `i` serves both.
  std::vector<uint16_t> codes = font.codes();
  for (size_t i = 0; i < codes.size(); ++i) {
    std::optional<std::pair<int, int>> cell = layout.cell_of(codes[i]);
    if (!cell) {
      // A code without a cell is reported, not treated as a failure.
      out.left_out.push_back(codes[i]);
      continue;
    }
    if (has_padding_dots(font.glyph(i), font.width)) ++out.padding_dots;
    canvas.pattern(left + 1 + cell->first * pitch_x, top + 1 + cell->second * pitch_y, font.width,
                   font.height, font.glyph(i));
  }
  if (labels) {
    // A label is drawn only where it does not run into the one before it.
    auto text = [&](int x, int y, const std::string& s) {
      for (size_t k = 0; k < s.size(); ++k) {
        int gx = x + static_cast<int>(k) * labels->width;
        // Stops at the first digit that would cross the canvas edge; digits already drawn stay.
        if (gx + labels->width > canvas.width || y + labels->height > canvas.height) return;
        canvas.pattern(gx, y, labels->width, labels->height, labels->glyph(s[k]));
      }
    };
    int free_y = 0;
    for (size_t r = 0; r < layout.rows.size(); ++r) {
      int y = top + 1 + static_cast<int>(r) * pitch_y;
      // With 6-dot glyphs and 8-dot labels, rows start at 1, 8 and 15; the first label ends at 9,
      // so the second is skipped and the third drawn.
      if (y < free_y) continue;
      std::optional<uint16_t> code = layout.code_at(0, static_cast<int>(r));
      // JIS rows are labelled with the Shift-JIS code of their first cell, or the row's own code
      // if that cell has none.
      text(0, y, hex(code.value_or(layout.rows[r]), label_digits));
      free_y = y + labels->height;
    }
    int free_x = 0;
    for (int c = 0; column_labels && c < layout.columns; ++c) {
      // Centres the digit over its column. A label wider than the glyph shifts left, and one that
      // would enter the row label margin is dropped.
      int x = left + 1 + c * pitch_x + (font.width - labels->width) / 2;
      if (x < free_x || x < left) continue;
      text(x, 0, hex(static_cast<unsigned>(c), 1));
      free_x = x + labels->width;
    }
  }
  SheetImage image = image_of(std::move(canvas), o.scale, o.invert);
  image.texts = {{"Software", "kdj-font"}, {"kdj-font layout", layout.describe()}};
  return image;
}

}  // namespace fontx
