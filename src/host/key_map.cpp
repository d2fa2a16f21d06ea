#include "host/key_map.h"

#include <algorithm>
#include <string_view>

#include "codes/sjis.h"
#include "codes/utf8.h"

namespace host {

namespace {

using namespace std::string_view_literals;

enum class Needs : uint8_t {
  any,          // whatever modifiers are held
  ctrl,         // Ctrl held
  shift,        // Shift held
  numlock_off,  // the keypad's navigation half
};

struct KeyRow {
  Key host;
  Needs needs;
  std::string_view typed;
};

// Host key -> PC key. The first matching row wins; printable keys are not listed (they
// arrive as committed text, so that an input method can compose them).
constexpr KeyRow kKeyTable[] = {
    {Key::a, Needs::ctrl, "\x01"sv},
    {Key::b, Needs::ctrl, "\x02"sv},
    {Key::c, Needs::ctrl, "\x03"sv},
    {Key::d, Needs::ctrl, "\x04"sv},
    {Key::e, Needs::ctrl, "\x05"sv},
    {Key::f, Needs::ctrl, "\x06"sv},
    {Key::g, Needs::ctrl, "\x07"sv},
    {Key::h, Needs::ctrl, "\x08"sv},
    {Key::i, Needs::ctrl, "\x09"sv},
    {Key::j, Needs::ctrl, "\x0A"sv},
    {Key::k, Needs::ctrl, "\x0B"sv},
    {Key::l, Needs::ctrl, "\x0C"sv},
    {Key::m, Needs::ctrl, "\x0D"sv},
    {Key::n, Needs::ctrl, "\x0E"sv},
    {Key::o, Needs::ctrl, "\x0F"sv},
    {Key::p, Needs::ctrl, "\x10"sv},
    {Key::q, Needs::ctrl, "\x11"sv},
    {Key::r, Needs::ctrl, "\x12"sv},
    {Key::s, Needs::ctrl, "\x13"sv},
    {Key::t, Needs::ctrl, "\x14"sv},
    {Key::u, Needs::ctrl, "\x15"sv},
    {Key::v, Needs::ctrl, "\x16"sv},
    {Key::w, Needs::ctrl, "\x17"sv},
    {Key::x, Needs::ctrl, "\x18"sv},
    {Key::y, Needs::ctrl, "\x19"sv},
    {Key::z, Needs::ctrl, "\x1A"sv},
    {Key::left_bracket, Needs::ctrl, "\x1B"sv},
    {Key::backslash, Needs::ctrl, "\x1C"sv},
    {Key::right_bracket, Needs::ctrl, "\x1D"sv},

    {Key::enter, Needs::any, "\r"sv},
    {Key::keypad_enter, Needs::any, "\r"sv},
    {Key::escape, Needs::any, "\x1B"sv},
    {Key::tab, Needs::shift, "\0\x0F"sv},
    {Key::tab, Needs::any, "\t"sv},
    {Key::backspace, Needs::any, "\b"sv},

    {Key::up, Needs::any, "\0\x48"sv},
    {Key::down, Needs::any, "\0\x50"sv},
    {Key::left, Needs::any, "\0\x4B"sv},
    {Key::right, Needs::any, "\0\x4D"sv},
    {Key::page_up, Needs::any, "\0\x49"sv},
    {Key::page_down, Needs::any, "\0\x51"sv},
    {Key::home, Needs::any, "\0\x47"sv},
    {Key::end, Needs::any, "\0\x4F"sv},
    {Key::insert, Needs::any, "\0\x52"sv},
    {Key::del, Needs::any, "\0\x53"sv},

    {Key::f1, Needs::any, "\0\x3B"sv},
    {Key::f2, Needs::any, "\0\x3C"sv},
    {Key::f3, Needs::any, "\0\x3D"sv},
    {Key::f4, Needs::any, "\0\x3E"sv},
    {Key::f5, Needs::any, "\0\x3F"sv},
    {Key::f6, Needs::any, "\0\x40"sv},
    {Key::f7, Needs::any, "\0\x41"sv},
    {Key::f8, Needs::any, "\0\x42"sv},
    {Key::f9, Needs::any, "\0\x43"sv},
    {Key::f10, Needs::any, "\0\x44"sv},

    // With Num Lock on the keypad types digits and the point, which arrive as text.
    {Key::keypad_8, Needs::numlock_off, "\0\x48"sv},
    {Key::keypad_2, Needs::numlock_off, "\0\x50"sv},
    {Key::keypad_4, Needs::numlock_off, "\0\x4B"sv},
    {Key::keypad_6, Needs::numlock_off, "\0\x4D"sv},
    {Key::keypad_9, Needs::numlock_off, "\0\x49"sv},
    {Key::keypad_3, Needs::numlock_off, "\0\x51"sv},
    {Key::keypad_7, Needs::numlock_off, "\0\x47"sv},
    {Key::keypad_1, Needs::numlock_off, "\0\x4F"sv},
    {Key::keypad_0, Needs::numlock_off, "\0\x52"sv},
    {Key::keypad_period, Needs::numlock_off, "\0\x53"sv},
};

bool satisfied(Needs needs, Modifiers mod) {
  switch (needs) {
    case Needs::any:
      return true;
    case Needs::ctrl:
      return mod.ctrl;
    case Needs::shift:
      return mod.left_shift || mod.right_shift;
    case Needs::numlock_off:
      return !mod.num_lock;
  }
  return false;
}

// A web page's names of the keys: KeyboardEvent.key, or .code where the key value is
// shared (the keypad).
struct DomName {
  std::string_view name;
  Key host;
};

constexpr DomName kDomKeys[] = {
    {"Enter"sv, Key::enter},     {"Escape"sv, Key::escape},
    {"Tab"sv, Key::tab},         {"Backspace"sv, Key::backspace},
    {"ArrowUp"sv, Key::up},      {"ArrowDown"sv, Key::down},
    {"ArrowLeft"sv, Key::left},  {"ArrowRight"sv, Key::right},
    {"PageUp"sv, Key::page_up},  {"PageDown"sv, Key::page_down},
    {"Home"sv, Key::home},       {"End"sv, Key::end},
    {"Insert"sv, Key::insert},   {"Delete"sv, Key::del},
    {"F1"sv, Key::f1},           {"F2"sv, Key::f2},
    {"F3"sv, Key::f3},           {"F4"sv, Key::f4},
    {"F5"sv, Key::f5},           {"F6"sv, Key::f6},
    {"F7"sv, Key::f7},           {"F8"sv, Key::f8},
    {"F9"sv, Key::f9},           {"F10"sv, Key::f10},
    {"["sv, Key::left_bracket},  {"\\"sv, Key::backslash},
    {"]"sv, Key::right_bracket},
};

constexpr DomName kDomCodes[] = {
    {"NumpadEnter"sv, Key::keypad_enter},
};

}  // namespace

std::optional<Key> dom_key(std::string_view key, std::string_view code) {
  for (const DomName& n : kDomCodes)
    if (n.name == code) return n.host;
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return static_cast<Key>(key[0] - 'a');
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return static_cast<Key>(key[0] - 'A');
  for (const DomName& n : kDomKeys)
    if (n.name == key) return n.host;
  return std::nullopt;
}

pc::Bytes pc_key(Key key, Modifiers mod) {
  for (const KeyRow& row : kKeyTable)
    if (row.host == key && satisfied(row.needs, mod)) return pc::Bytes(row.typed);
  return {};
}

uint8_t shift_flags(Modifiers mod) {
  uint8_t flags = 0;
  if (mod.right_shift) flags |= 0x01;
  if (mod.left_shift) flags |= 0x02;
  if (mod.ctrl) flags |= 0x04;
  if (mod.alt) flags |= 0x08;
  return flags;
}

std::vector<pc::Bytes> text_keys(const codes::ShiftJisText& text, const std::string& utf8) {
  std::vector<pc::Bytes> keys;
  for (size_t i = 0; i < utf8.size();) {
    // A byte that begins no character is a key of none.
    const size_t n = std::max<size_t>(codes::decode_utf8(utf8, i).length, 1);
    std::string ch = utf8.substr(i, n);
    i += n;
    auto first = static_cast<uint8_t>(ch[0]);
    if (n == 1) {
      if (first >= 0x20 && first < 0x7F) keys.push_back(ch);
      continue;
    }
    pc::Bytes sjis = text.to_sjis(ch);
    if (sjis == ch) continue;  // no Shift-JIS form
    if (sjis.size() == 1 && !codes::is_lead_byte(static_cast<uint8_t>(sjis[0]))) {
      keys.push_back(sjis);
    } else if (sjis.size() == 2 && codes::is_lead_byte(static_cast<uint8_t>(sjis[0]))) {
      keys.push_back(sjis.substr(0, 1));
      keys.push_back(sjis.substr(1, 1));
    }
  }
  return keys;
}

}  // namespace host
