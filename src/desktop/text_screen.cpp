#include "desktop/text_screen.h"

#include "codes/sjis.h"
#include "pc/video.h"

namespace desktop {

namespace {

constexpr uint16_t kBlank = ' ';
constexpr uint16_t kTrail = 0xFFFF;  // the second cell of a double-byte character

void draw(const uint8_t* glyph, int width, int x0, int y0, std::vector<uint8_t>& pixels) {
  const int stride = (width + 7) / 8;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < width; ++x)
      if (glyph[y * stride + x / 8] & (0x80 >> (x % 8)))
        pixels[static_cast<size_t>(y0 + y) * pc::kScreenWidth + x0 + x] = 1;
}

}  // namespace

void TextScreen::clear() {
  lines_.assign(kRows, std::vector<uint16_t>(kColumns, kBlank));
  row_ = column_ = 0;
  lead_ = 0;
  changed_ = true;
}

void TextScreen::new_line() {
  column_ = 0;
  if (++row_ < kRows) return;
  lines_.erase(lines_.begin());
  lines_.emplace_back(kColumns, kBlank);
  row_ = kRows - 1;
}

void TextScreen::put(uint16_t code, int cells) {
  if (column_ + cells > kColumns) new_line();
  lines_[row_][column_] = code;
  if (cells == 2) lines_[row_][column_ + 1] = kTrail;
  column_ += cells;
}

void TextScreen::write(const std::string& sjis) {
  if (lines_.empty()) clear();
  for (char ch : sjis) {
    const auto c = static_cast<uint8_t>(ch);
    changed_ = true;
    if (lead_ != 0) {
      put(static_cast<uint16_t>(lead_ << 8 | c), 2);
      lead_ = 0;
    } else if (codes::is_lead_byte(c)) {
      lead_ = c;
    } else if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      new_line();
    } else if (c == '\t') {
      do put(kBlank, 1);
      while (column_ % 8 != 0 && column_ < kColumns);
    } else if (c >= 0x20) {
      put(c, 1);
    }
  }
}

std::vector<uint8_t> TextScreen::render(pc::FontDriver& fonts) {
  if (lines_.empty()) clear();
  changed_ = false;
  std::vector<uint8_t> pixels(static_cast<size_t>(pc::kScreenWidth) * pc::kScreenHeight, 0);
  uint16_t status = 0;
  pc::FontReader* single = fonts.query(pc::GlyphKind::single_byte, 8, 16, status);
  pc::FontReader* dual = fonts.query(pc::GlyphKind::double_byte, 16, 16, status);
  uint8_t glyph[32];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const uint16_t code = lines_[r][c];
      if (code == kBlank || code == kTrail) continue;
      pc::FontReader* reader = code > 0xFF ? dual : single;
      if (!reader) continue;
      std::fill(std::begin(glyph), std::end(glyph), 0);
      if (reader->read(code, glyph) != 0) continue;
      draw(glyph, code > 0xFF ? 16 : 8, c * 8, r * 16, pixels);
    }
  }
  return pixels;
}

}  // namespace desktop
