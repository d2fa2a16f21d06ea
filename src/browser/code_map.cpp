#include "browser/code_map.h"

#include <optional>

#include "browser/code_convert.h"
#include "codes/ascii.h"
#include "codes/unicode.h"
#include "program/sjis_literal.h"
#include "rebuild/rebuild.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/line_input.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

constexpr const char* kPleaseWait = u8"しばらくお待ちください"_sjis;

void draw_map(Program& p, uint16_t base) {
  fill_box(p, 10, 8, 49, 88, 0xAA);
  draw_frame(p, 10, 32, 50, 352);
  draw_text(p, "0 1 2 3 4 5 6 7 8 9 A B C D E F", 18, 56, 1);
  for (int16_t row = 0; row < 16; ++row) {
    const uint16_t first = static_cast<uint16_t>(base + 16 * row);
    draw_text(p, hex_text(first, 4), 12, static_cast<int16_t>(80 + 16 * row), 1);
    for (int16_t column = 0; column < 16; ++column)
      draw_text(p, map_cell_text(p, static_cast<uint16_t>(first + column)),
                static_cast<int16_t>(17 + 2 * column), static_cast<int16_t>(80 + 16 * row), 0);
  }
  flush_keyboard(p);
}

// The leading hexadecimal digits of at most four characters, as a 16-bit pattern.
uint16_t hex_value(const Bytes& s) {
  uint16_t v = 0;
  for (size_t i = 0; i < s.size() && i < 4; ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    v = static_cast<uint16_t>(v << 4 | d);
  }
  return v;
}

bool starts_with_hex_digit(const Bytes& s) {
  return !s.empty() && ((s[0] >= '0' && s[0] <= '9') || (s[0] >= 'A' && s[0] <= 'F'));
}

// In a Unicode-coded file: a code point, "U+XXXX" or "XXXX", or a typed character's own code
// point; none for a text without digits or a character Unicode has no BMP code point for.
std::optional<uint16_t> code_point_target(const Bytes& text) {
  if (starts_with_lead_byte(text)) {
    const uint8_t trail = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
    codes::UnicodeCodes unicode(codes::Mapping::cp932);
    const uint32_t point =
        unicode.from_sjis(static_cast<uint16_t>(static_cast<uint8_t>(text[0]) << 8 | trail));
    if (point == 0 || point > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(point);
  }
  Bytes digits = codes::upper(text);
  if (digits.rfind("U+", 0) == 0) digits.erase(0, 2);
  if (!starts_with_hex_digit(digits)) return std::nullopt;
  return hex_value(digits);
}

std::optional<uint16_t> jump_target(Bytes text, bool code_points) {
  const size_t first = text.find_first_not_of(' ');
  if (first == Bytes::npos) return code_points ? std::nullopt : std::optional<uint16_t>(0);
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (code_points) return code_point_target(text);
  if (starts_with_lead_byte(text)) {
    const uint8_t trail = text.size() > 1 ? static_cast<uint8_t>(text[1]) : 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(text[0]) << 8 | trail);
  }
  text = codes::upper(text);
  if (text[0] == 'J') return lax_jis_to_sjis(hex_value(text.substr(1)));
  return hex_value(text);
}

}  // namespace

void build_code_bitmap(Program& p) {
  auto& bitmap = p.browser.code_bitmap;
  bitmap.assign(4096, 0);
  const FontFile& f = p.font;
  for (int32_t k = 0; k < f.page_total && k < static_cast<int32_t>(f.page_start.size()) &&
                      k < static_cast<int32_t>(f.page_size.size());
       ++k) {
    const uint32_t start = f.page_start[k];
    for (uint32_t c = start; c < start + f.page_size[k] && c <= 0xFFFF; ++c)
      word_bit(bitmap[c >> 4], static_cast<int16_t>(c & 15), 1);
  }
}

Bytes map_cell_text(Program& p, uint16_t code) {
  return code_marked(p.browser, code) ? u8"○"_sjis : u8"－"_sjis;
}

void run_code_map(Program& p) {
  // The table it was called from is shown again after it, whichever way it returns.
  struct Screen {
    std::string_view& screen;
    std::string_view was;
    ~Screen() { screen = was; }
  } named{p.pc.screen, p.pc.screen};
  p.pc.screen = "code map";
  BrowserState& b = p.browser;
  if (!b.bitmap_built) {
    b.bitmap_built = true;
    b.bitmap_changed = false;
    fill_box(p, 20, 44, 46, 64, 0);
    draw_frame(p, 20, 176, 47, 256);
    draw_text(p, kPleaseWait, 22, 208, 0);
    build_code_bitmap(p);
  }
  const int32_t page = p.current.current_page;
  const uint16_t first =
      page >= 0 && page < p.font.page_total && page < static_cast<int32_t>(p.font.page_start.size())
          ? p.font.page_start[page]
          : 0;
  uint16_t base = shift_bits(shift_bits(first, 8, 1), 8, 0);
  draw_map(p, base);
  int16_t row = 0;
  int16_t column = 0;
  for (;;) {
    const uint16_t code = static_cast<uint16_t>(base + 16 * row + column);
    Bytes t = map_cell_text(p, code);
    const int16_t x = static_cast<int16_t>(17 + 2 * column);
    const int16_t y = static_cast<int16_t>(80 + 16 * row);
    Bytes key;
    for (;;) {
      draw_text(p, t, x, y, blink_phase(p));
      key = read_key(p);
      if (!key.empty()) break;
    }
    key = codes::upper(key);
    p.last_key = key;
    if (key == " ") {
      b.bitmap_changed = true;
      if ((code >> 4) < b.code_bitmap.size()) {
        uint16_t& word = b.code_bitmap[code >> 4];
        const int16_t bit = static_cast<int16_t>(code & 15);
        word_bit(word, bit, word_bit(word, bit, 0xFF) == 1 ? 0 : 1);
      }
      t = map_cell_text(p, code);
    }
    draw_text(p, t, x, y, 0);

    if (key == "\x1b" || key == "\r") break;
    if (key == key::up || key == "\x05") {
      if (row > 0) --row;
    } else if (key == key::down || key == "\x18") {
      if (row < 15) ++row;
    } else if (key == key::left || key == "\x13") {
      if (column > 0) {
        --column;
      } else if (row > 0) {
        --row;
        column = 15;
      }
    } else if (key == key::right || key == "\x04" || key == " ") {
      if (column < 15) {
        ++column;
      } else if (row < 15) {
        ++row;
        column = 0;
      }
    } else if (key == key::pg_up || key == "\x12") {
      if (base >= 0x100) base = static_cast<uint16_t>(base - 0x100);
      draw_map(p, base);
      row = column = 0;
    } else if (key == key::pg_dn || key == "\x03") {
      if (base < 0xFF00) base = static_cast<uint16_t>(base + 0x100);
      draw_map(p, base);
      row = column = 0;
    }
  }
  rebuild_font(p);
  fill_box(p, 9, 8, 50, 88, 0);
}

void run_jump_screen(Program& p, bool& cancelled) {
  fill_box(p, 22, 40, 33, 60, 0);
  draw_frame(p, 22, 160, 34, 240);
  draw_frame(p, 25, 208, 31, 224);
  draw_text(p, u8"飛び先"_sjis, 25, 176, 0);

  Bytes text(6, ' ');
  Bytes key;
  do {
    input_line(p, text, key, 14, 26);
  } while (key != "\x1b" && !text.empty() && text[0] == ' ');

  if (key == "\x1b") {
    fill_box(p, 21, 36, 34, 64, 0);
    cancelled = true;
    return;
  }
  const std::optional<uint16_t> target = jump_target(text, unicode_coded(p.font));
  const FontFile& f = p.font;
  const int64_t b = f.bytes_per_glyph;
  int64_t pos = 0;
  for (int32_t k = 0; target && k < f.page_total && k < static_cast<int32_t>(f.page_start.size()) &&
                      k < static_cast<int32_t>(f.page_size.size());
       ++k) {
    const int32_t start = f.page_start[k];
    if (start <= *target && *target <= start + f.page_size[k] - 1) {
      p.current.current_page = k;
      p.current.page_index = static_cast<int16_t>(*target - start);
      p.current.page_offset = pos;
      break;
    }
    pos += f.page_size[k] * b;
  }
  fill_box(p, 21, 36, 34, 64, 0);
  cancelled = false;
}

}  // namespace kdj
