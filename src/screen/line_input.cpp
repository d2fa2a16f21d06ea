#include "screen/line_input.h"

#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

// Byte length of the character starting at `at`.
size_t char_length(const Bytes& text, size_t at) {
  return is_lead_byte(static_cast<uint8_t>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

int16_t char_count(const Bytes& text) {
  int16_t n = 0;
  for (size_t i = 0; i < text.size(); i += char_length(text, i)) ++n;
  return n;
}

void cursor_right(Program& p, const Bytes& text) {
  if (p.screen.field_cursor < char_count(text)) ++p.screen.field_cursor;
}

void cursor_left(Program& p) {
  if (p.screen.field_cursor > 1) --p.screen.field_cursor;
}

// Rebuilds the text with `put` written at the cursor (empty: the character there is
// deleted), keeping its length and never ending it on half a character.
void replace_at_cursor(Program& p, Bytes& text, const Bytes& put) {
  const size_t length = text.size();
  Bytes work;
  work.reserve(length + 4);
  size_t at = 0;
  for (int16_t k = 1; k < p.screen.field_cursor && at < length; ++k) {
    const size_t n = char_length(text, at);
    work.append(text, at, n);
    at += n;
  }
  if (put.empty()) {
    if (at < length) at += char_length(text, at);
  } else {
    work += put;
    if (p.screen.insert_mode == 0 && at < length) at += char_length(text, at);
  }
  if (at < length) work.append(text, at, Bytes::npos);
  work += "  ";
  work.resize(length);
  size_t last = 0;
  for (size_t i = 0; i < length; i += char_length(work, i)) last = i;
  if (length > 0 && last == length - 1 && is_lead_byte(static_cast<uint8_t>(work[last])))
    work[last] = ' ';
  text = work;
}

}  // namespace

int16_t starts_with_lead_byte(const Bytes& s) {
  return !s.empty() && is_lead_byte(static_cast<uint8_t>(s[0])) ? 1 : 0;
}

void edit_line(Program& p, Bytes& text, const Bytes& key) {
  if (p.screen.field_cursor < 1) p.screen.field_cursor = 1;
  if (key.size() == 1) {
    const uint8_t b = static_cast<uint8_t>(key[0]);
    if (b == 0x04) {
      cursor_right(p, text);
    } else if (b == 0x13) {
      cursor_left(p);
    } else if (b == 0x08) {
      if (p.screen.field_cursor > 1) {
        cursor_left(p);
        replace_at_cursor(p, text, {});
      }
    } else if (b >= 0x20) {
      replace_at_cursor(p, text, key);
      cursor_right(p, text);
    }
  } else if (key.size() == 2) {
    if (key[0] == '\0') {
      if (key == key::right) {
        cursor_right(p, text);
      } else if (key == key::left) {
        cursor_left(p);
      } else if (key == key::ins) {
        p.screen.insert_mode ^= 1;
      } else if (key == key::del) {
        replace_at_cursor(p, text, {});
      }
    } else {
      replace_at_cursor(p, text, key);
      cursor_right(p, text);
    }
  }
}

void input_line(Program& p, Bytes& text, Bytes& key, int16_t row, int16_t column) {
  p.screen.field_cursor = 1;
  for (;;) {
    const int16_t c0 = p.screen.field_cursor;
    for (;;) {
      if (p.screen.insert_mode == 1)
        set_highlight_index(p, blink_phase(p) != 0 ? c0 : 0);
      else
        set_highlight_index(p, c0);
      draw_text(p, text, static_cast<int16_t>(column - 1), static_cast<int16_t>((row - 1) * 16), 0);
      set_highlight_index(p, c0);
      key = read_key(p);
      if (!key.empty()) break;
    }
    if (starts_with_lead_byte(key) && key.size() == 1) key += read_key_waiting(p);
    if (key == key::enter || key == key::esc) break;
    edit_line(p, text, key);
  }
  set_highlight_index(p, 0);
}

void set_highlight_index(Program& p, int16_t v) {
  p.screen.highlight_index = static_cast<uint8_t>(v);
}
int16_t get_highlight_index(Program& p) {
  return p.screen.highlight_index;
}
int16_t get_insert_mode(Program& p) {
  return p.screen.insert_mode;
}

}  // namespace kdj
