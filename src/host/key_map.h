// The PC keyboard as a host's keys give it, shared by every front-end: key presses to PC
// keys, modifiers to the shift flags byte, committed text to Shift-JIS keys. A front-end
// names its keys as `Key`s; what each one types is decided here only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/text.h"
#include "pc/bytes.h"

namespace host {

// The host keys that type a key of their own (printable keys arrive as committed text, so
// that an input method can compose them).
enum class Key : uint8_t {
  // clang-format off
  a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y, z,
  left_bracket, backslash, right_bracket,
  enter, keypad_enter, escape, tab, backspace,
  up, down, left, right, page_up, page_down, home, end, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10,
  keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8,
  keypad_9, keypad_period,
  // clang-format on
};

struct Modifiers {
  bool left_shift = false, right_shift = false, ctrl = false, alt = false, num_lock = false;
};

// The PC key of a host key press with the modifiers held; empty when it types none.
pc::Bytes pc_key(Key key, Modifiers mods);

// Shift flags byte of the modifiers held: right Shift bit 0, left Shift bit 1, Ctrl bit 2,
// Alt bit 3.
uint8_t shift_flags(Modifiers mods);

// Committed text (UTF-8) as the keyboard delivers it: ASCII and half-width katakana one key
// each, a double-byte character its lead and then its trail byte. Characters without a
// Shift-JIS form and control characters give no key. `text` converts, kept by the caller.
std::vector<pc::Bytes> text_keys(const codes::ShiftJisText& text, const std::string& utf8);

// A Shift held when Enter is typed belongs to that Enter, as the Shift of a key typed with
// it in one stroke does: the screen the Enter opens sees Shift up until a Shift key is
// pressed again. Otherwise Shift+Enter in the table opens the dot editor with the pen down.
class HeldShift {
 public:
  // The shift flags to hold for the modifiers held now (shift_flags).
  uint8_t flags(uint8_t held) {
    if (!(held & kShiftBits)) taken_ = false;
    return taken_ ? static_cast<uint8_t>(held & ~kShiftBits) : held;
  }
  // A Shift key pressed anew (not a repeat).
  void pressed() { taken_ = false; }
  // A key typed with `held` (shift_flags) down.
  void typed(const pc::Bytes& key, uint8_t held) {
    if (key == "\r" && (held & kShiftBits)) taken_ = true;
  }

 private:
  static constexpr uint8_t kShiftBits = 0x03;
  bool taken_ = false;
};

// The key a web page's KeyboardEvent names by its `key` value ("ArrowUp", "F1", "a") and
// `code` value ("Numpad8"), or nothing for keys that type text or nothing.
std::optional<Key> dom_key(std::string_view key, std::string_view code);

}  // namespace host
