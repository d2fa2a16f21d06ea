#include "browser/code_map.h"

#include <optional>

#include "browser/code_convert.h"
#include "browser/table_navigation.h"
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

namespace {

// The code map's cursor: the first of the 256 codes shown, and the cell of the code at it.
struct MapCursor {
  uint16_t base = 0;
  int16_t row = 0;
  int16_t column = 0;
  uint16_t code() const { return static_cast<uint16_t>(base + 16 * row + column); }
  int16_t x() const { return static_cast<int16_t>(17 + 2 * column); }
  int16_t y() const { return static_cast<int16_t>(80 + 16 * row); }
};

// The code bitmap is made on the first visit, under a notice, and kept until the font changes.
void build_bitmap_once(Program& p) {
  BrowserState& b = p.browser;
  if (b.bitmap_built) return;
  b.bitmap_built = true;
  b.bitmap_changed = false;
  fill_box(p, 20, 44, 46, 64, 0);
  draw_frame(p, 20, 176, 47, 256);
  draw_text(p, kPleaseWait, 22, 208, 0);
  build_code_bitmap(p);
}

// The map opens at the 256 codes that hold the first code of the table's page.
uint16_t first_base(const Program& p) {
  const int32_t page = p.current.current_page;
  const uint16_t first =
      page >= 0 && page < p.font.page_total && page < static_cast<int32_t>(p.font.page_start.size())
          ? p.font.page_start[page]
          : 0;
  return shift_bits(shift_bits(first, 8, 1), 8, 0);
}

// Blinks the cell under the cursor until a key comes.
Bytes read_cell_key(Program& p, const MapCursor& at) {
  const Bytes text = map_cell_text(p, at.code());
  for (;;) {
    draw_text(p, text, at.x(), at.y(), blink_phase(p));
    Bytes key = read_key(p);
    if (!key.empty()) return key;
  }
}

void toggle_mark(BrowserState& b, uint16_t code) {
  b.bitmap_changed = true;
  if ((code >> 4) >= b.code_bitmap.size()) return;
  uint16_t& word = b.code_bitmap[code >> 4];
  const int16_t bit = static_cast<int16_t>(code & 15);
  word_bit(word, bit, word_bit(word, bit, 0xFF) == 1 ? 0 : 1);
}

// Moves the cursor within the 256 codes, or to the next or previous 256 (which the caller
// draws: true); Home and End do nothing here.
bool move_cursor(MapCursor& at, TableKey key) {
  switch (key) {
    case TableKey::Up:
      if (at.row > 0) --at.row;
      return false;
    case TableKey::Down:
      if (at.row < 15) ++at.row;
      return false;
    case TableKey::Left:
      if (at.column > 0) {
        --at.column;
      } else if (at.row > 0) {
        --at.row;
        at.column = 15;
      }
      return false;
    case TableKey::Right:
      if (at.column < 15) {
        ++at.column;
      } else if (at.row < 15) {
        ++at.row;
        at.column = 0;
      }
      return false;
    case TableKey::PageUp:
      if (at.base >= 0x100) at.base = static_cast<uint16_t>(at.base - 0x100);
      at.row = at.column = 0;
      return true;
    case TableKey::PageDown:
      if (at.base < 0xFF00) at.base = static_cast<uint16_t>(at.base + 0x100);
      at.row = at.column = 0;
      return true;
    case TableKey::Home:
    case TableKey::End:
      return false;
  }
  return false;
}

}  // namespace

void run_code_map(Program& p) {
  // The table it was called from is shown again after it, whichever way it returns.
  struct Screen {
    std::string_view& screen;
    std::string_view was;
    ~Screen() { screen = was; }
  } named{p.pc.screen, p.pc.screen};
  p.pc.screen = "code map";
  build_bitmap_once(p);
  MapCursor at{first_base(p)};
  draw_map(p, at.base);
  Bytes key;
  for (;;) {
    key = codes::upper(read_cell_key(p, at));
    // Space marks or unmarks the code and moves on as Right does.
    if (key == key::space) toggle_mark(p.browser, at.code());
    draw_text(p, map_cell_text(p, at.code()), at.x(), at.y(), 0);
    if (key == key::esc || key == key::enter) break;
    const std::optional<TableKey> moved = key == key::space ? TableKey::Right : table_key(key);
    if (moved && move_cursor(at, *moved)) draw_map(p, at.base);
  }
  rebuild_font(p, key);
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
  } while (key != key::esc && !text.empty() && text[0] == ' ');

  if (key == key::esc) {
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
