#include "desktop/key_map.h"

#include <string_view>

#include "pc/sjis.h"

namespace desktop {

namespace {

using namespace std::string_view_literals;

enum class Needs : uint8_t {
  any,          // whatever modifiers are held
  ctrl,         // Ctrl held
  shift,        // Shift held
  numlock_off,  // the keypad's navigation half
};

struct KeyRow {
  SDL_Keycode sym;
  Needs needs;
  std::string_view key;
};

// Host key -> PC key. The first matching row wins; printable keys are not listed (they
// arrive as committed text, so that an input method can compose them).
constexpr KeyRow kKeyTable[] = {
    {SDLK_a, Needs::ctrl, "\x01"sv},
    {SDLK_b, Needs::ctrl, "\x02"sv},
    {SDLK_c, Needs::ctrl, "\x03"sv},
    {SDLK_d, Needs::ctrl, "\x04"sv},
    {SDLK_e, Needs::ctrl, "\x05"sv},
    {SDLK_f, Needs::ctrl, "\x06"sv},
    {SDLK_g, Needs::ctrl, "\x07"sv},
    {SDLK_h, Needs::ctrl, "\x08"sv},
    {SDLK_i, Needs::ctrl, "\x09"sv},
    {SDLK_j, Needs::ctrl, "\x0A"sv},
    {SDLK_k, Needs::ctrl, "\x0B"sv},
    {SDLK_l, Needs::ctrl, "\x0C"sv},
    {SDLK_m, Needs::ctrl, "\x0D"sv},
    {SDLK_n, Needs::ctrl, "\x0E"sv},
    {SDLK_o, Needs::ctrl, "\x0F"sv},
    {SDLK_p, Needs::ctrl, "\x10"sv},
    {SDLK_q, Needs::ctrl, "\x11"sv},
    {SDLK_r, Needs::ctrl, "\x12"sv},
    {SDLK_s, Needs::ctrl, "\x13"sv},
    {SDLK_t, Needs::ctrl, "\x14"sv},
    {SDLK_u, Needs::ctrl, "\x15"sv},
    {SDLK_v, Needs::ctrl, "\x16"sv},
    {SDLK_w, Needs::ctrl, "\x17"sv},
    {SDLK_x, Needs::ctrl, "\x18"sv},
    {SDLK_y, Needs::ctrl, "\x19"sv},
    {SDLK_z, Needs::ctrl, "\x1A"sv},
    {SDLK_LEFTBRACKET, Needs::ctrl, "\x1B"sv},
    {SDLK_BACKSLASH, Needs::ctrl, "\x1C"sv},
    {SDLK_RIGHTBRACKET, Needs::ctrl, "\x1D"sv},

    {SDLK_RETURN, Needs::any, "\r"sv},
    {SDLK_KP_ENTER, Needs::any, "\r"sv},
    {SDLK_ESCAPE, Needs::any, "\x1B"sv},
    {SDLK_TAB, Needs::shift, "\0\x0F"sv},
    {SDLK_TAB, Needs::any, "\t"sv},
    {SDLK_BACKSPACE, Needs::any, "\b"sv},

    {SDLK_UP, Needs::any, "\0\x48"sv},
    {SDLK_DOWN, Needs::any, "\0\x50"sv},
    {SDLK_LEFT, Needs::any, "\0\x4B"sv},
    {SDLK_RIGHT, Needs::any, "\0\x4D"sv},
    {SDLK_PAGEUP, Needs::any, "\0\x49"sv},
    {SDLK_PAGEDOWN, Needs::any, "\0\x51"sv},
    {SDLK_HOME, Needs::any, "\0\x47"sv},
    {SDLK_END, Needs::any, "\0\x4F"sv},
    {SDLK_INSERT, Needs::any, "\0\x52"sv},
    {SDLK_DELETE, Needs::any, "\0\x53"sv},

    {SDLK_F1, Needs::any, "\0\x3B"sv},
    {SDLK_F2, Needs::any, "\0\x3C"sv},
    {SDLK_F3, Needs::any, "\0\x3D"sv},
    {SDLK_F4, Needs::any, "\0\x3E"sv},
    {SDLK_F5, Needs::any, "\0\x3F"sv},
    {SDLK_F6, Needs::any, "\0\x40"sv},
    {SDLK_F7, Needs::any, "\0\x41"sv},
    {SDLK_F8, Needs::any, "\0\x42"sv},
    {SDLK_F9, Needs::any, "\0\x43"sv},
    {SDLK_F10, Needs::any, "\0\x44"sv},

    // With Num Lock on the keypad types digits and the point, which arrive as text.
    {SDLK_KP_8, Needs::numlock_off, "\0\x48"sv},
    {SDLK_KP_2, Needs::numlock_off, "\0\x50"sv},
    {SDLK_KP_4, Needs::numlock_off, "\0\x4B"sv},
    {SDLK_KP_6, Needs::numlock_off, "\0\x4D"sv},
    {SDLK_KP_9, Needs::numlock_off, "\0\x49"sv},
    {SDLK_KP_3, Needs::numlock_off, "\0\x51"sv},
    {SDLK_KP_7, Needs::numlock_off, "\0\x47"sv},
    {SDLK_KP_1, Needs::numlock_off, "\0\x4F"sv},
    {SDLK_KP_0, Needs::numlock_off, "\0\x52"sv},
    {SDLK_KP_PERIOD, Needs::numlock_off, "\0\x53"sv},
};

bool satisfied(Needs needs, uint16_t mod) {
  switch (needs) {
    case Needs::any:
      return true;
    case Needs::ctrl:
      return (mod & KMOD_CTRL) != 0;
    case Needs::shift:
      return (mod & KMOD_SHIFT) != 0;
    case Needs::numlock_off:
      return (mod & KMOD_NUM) == 0;
  }
  return false;
}

// Decodes one UTF-8 sequence starting at i; returns its length (1 for a stray byte).
size_t sequence_length(const std::string& s, size_t i) {
  auto c = static_cast<uint8_t>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x06 ? 2 : (c >> 4) == 0x0E ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<uint8_t>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

bool is_lead(uint8_t c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

}  // namespace

pc::Bytes pc_key(SDL_Keycode sym, uint16_t mod) {
  for (const KeyRow& row : kKeyTable)
    if (row.sym == sym && satisfied(row.needs, mod)) return pc::Bytes(row.key);
  return {};
}

uint8_t shift_flags(uint16_t mod) {
  uint8_t flags = 0;
  if (mod & KMOD_RSHIFT) flags |= 0x01;
  if (mod & KMOD_LSHIFT) flags |= 0x02;
  if (mod & KMOD_CTRL) flags |= 0x04;
  if (mod & KMOD_ALT) flags |= 0x08;
  return flags;
}

std::vector<pc::Bytes> text_keys(const std::string& utf8) {
  std::vector<pc::Bytes> keys;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = sequence_length(utf8, i);
    std::string ch = utf8.substr(i, n);
    i += n;
    auto first = static_cast<uint8_t>(ch[0]);
    if (n == 1) {
      if (first >= 0x20 && first < 0x7F) keys.push_back(ch);
      continue;
    }
    pc::Bytes sjis = pc::utf8_to_sjis(ch);
    if (sjis == ch) continue;  // no Shift-JIS form
    if (sjis.size() == 1 && !is_lead(static_cast<uint8_t>(sjis[0]))) {
      keys.push_back(sjis);
    } else if (sjis.size() == 2 && is_lead(static_cast<uint8_t>(sjis[0]))) {
      keys.push_back(sjis.substr(0, 1));
      keys.push_back(sjis.substr(1, 1));
    }
  }
  return keys;
}

}  // namespace desktop
