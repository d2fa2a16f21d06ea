#include "host/key_map.h"

#include <string_view>

#include "pc/keys.h"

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
  const pc::Bytes& typed;
};

// Host key -> PC key. The first matching row wins; printable keys are not listed (they
// arrive as committed text, so that an input method can compose them).
constexpr KeyRow kKeyTable[] = {
    {Key::enter, Needs::any, pc::key::enter},
    {Key::keypad_enter, Needs::any, pc::key::enter},
    {Key::escape, Needs::any, pc::key::esc},
    {Key::tab, Needs::shift, pc::key::shift_tab},
    {Key::tab, Needs::any, pc::key::tab},
    {Key::backspace, Needs::any, pc::key::backspace},

    {Key::up, Needs::any, pc::key::up},
    {Key::down, Needs::any, pc::key::down},
    {Key::left, Needs::any, pc::key::left},
    {Key::right, Needs::any, pc::key::right},
    {Key::page_up, Needs::any, pc::key::pg_up},
    {Key::page_down, Needs::any, pc::key::pg_dn},
    {Key::home, Needs::any, pc::key::home},
    {Key::end, Needs::any, pc::key::end},
    {Key::insert, Needs::any, pc::key::ins},
    {Key::del, Needs::any, pc::key::del},

    {Key::f1, Needs::any, pc::key::f1},
    {Key::f2, Needs::any, pc::key::f2},
    {Key::f3, Needs::any, pc::key::f3},
    {Key::f4, Needs::any, pc::key::f4},
    {Key::f5, Needs::any, pc::key::f5},
    {Key::f6, Needs::any, pc::key::f6},
    {Key::f7, Needs::any, pc::key::f7},
    {Key::f8, Needs::any, pc::key::f8},
    {Key::f9, Needs::any, pc::key::f9},
    {Key::f10, Needs::any, pc::key::f10},

    // With Num Lock on the keypad types digits and the point, which arrive as text.
    {Key::keypad_8, Needs::numlock_off, pc::key::up},
    {Key::keypad_2, Needs::numlock_off, pc::key::down},
    {Key::keypad_4, Needs::numlock_off, pc::key::left},
    {Key::keypad_6, Needs::numlock_off, pc::key::right},
    {Key::keypad_9, Needs::numlock_off, pc::key::pg_up},
    {Key::keypad_3, Needs::numlock_off, pc::key::pg_dn},
    {Key::keypad_7, Needs::numlock_off, pc::key::home},
    {Key::keypad_1, Needs::numlock_off, pc::key::end},
    {Key::keypad_0, Needs::numlock_off, pc::key::ins},
    {Key::keypad_period, Needs::numlock_off, pc::key::del},
};

// The keys from a to ] type their control code with Ctrl (and nothing without it): they run
// in the order of the ASCII letters and [ \ ].
bool types_control_code(Key key) {
  return key <= Key::right_bracket;
}

// Looks only at the modifier named: Ctrl+Shift+A still satisfies `ctrl`, and Alt is not consulted
// at all.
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
  // The codes are tried first because the keypad's Enter also has the key value "Enter" and would
  // otherwise be taken for the main one.
  for (const DomName& n : kDomCodes)
    if (n.name == code) return n.host;
  // Relies on Key numbering a to z consecutively from 0: "c" becomes 2. A letter inserted out of
  // order, or a key put before them, would break this.
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') return static_cast<Key>(key[0] - 'a');
  // Shift or Caps Lock makes the key value a capital, but it is the same key.
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') return static_cast<Key>(key[0] - 'A');
  for (const DomName& n : kDomKeys)
    if (n.name == key) return n.host;
  return std::nullopt;
}

pc::Bytes pc_key(Key key, Modifiers mod) {
  if (types_control_code(key)) {
    if (!mod.ctrl) return {};
    return pc::Bytes(1, pc::key::ctrl(static_cast<char>('A' + static_cast<int>(key))));
  }
  for (const KeyRow& row : kKeyTable)
    if (row.host == key && satisfied(row.needs, mod)) return pc::Bytes(row.typed);
  return {};
}

// Packs the modifiers as the low four bits of the BIOS shift flags: left Shift with Ctrl gives 02h
// | 04h = 06h. Num Lock is not included.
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
  for (pc::key::CharacterKeys& c : pc::key::character_keys(text, utf8)) {
    // What types nothing is dropped, and so are the control codes: the keys that type them
    // are the host's own.
    const bool control =
        c.character.size() == 1 && (c.character[0] < 0x20 || c.character[0] == 0x7F);
    if (control) continue;
    for (pc::Bytes& key : c.keys) keys.push_back(std::move(key));
  }
  return keys;
}

}  // namespace host
