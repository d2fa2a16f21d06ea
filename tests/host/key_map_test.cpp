// The key table against the keys a PC really types: the scan code and character code pairs
// that the BIOS returns through INT 16h function 00h (AH/AL, scan code set 1) as the
// published tables give them (HelpPC 2.10, "INT 16 - Keyboard Scan Codes"; the Hobbes
// keycode.txt table "scan code/character code combinations returned through Int 16h").
// The program reads AL, or 00h and AH where AL is 00h (an extended key).
#include "host/key_map.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::Key;

// One row of the published table: AH/AL with the key alone, with Shift and with Ctrl; "-"
// where the BIOS returns nothing.
struct Published {
  const char* name;
  const char* normal;
  const char* shift;
  const char* ctrl;
};

// clang-format off
constexpr Published kPublished[] = {
    // Key         Normal   Shift    Ctrl
    {"Esc",        "01/1B", "01/1B", "01/1B"},
    {"Backspace",  "0E/08", "0E/08", "0E/7F"},
    {"Tab",        "0F/09", "0F/00", "-"},
    {"Enter",      "1C/0D", "1C/0D", "1C/0A"},
    {"A", "1E/61", "1E/41", "1E/01"}, {"B", "30/62", "30/42", "30/02"},
    {"C", "2E/63", "2E/43", "2E/03"}, {"D", "20/64", "20/44", "20/04"},
    {"E", "12/65", "12/45", "12/05"}, {"F", "21/66", "21/46", "21/06"},
    {"G", "22/67", "22/47", "22/07"}, {"H", "23/68", "23/48", "23/08"},
    {"I", "17/69", "17/49", "17/09"}, {"J", "24/6A", "24/4A", "24/0A"},
    {"K", "25/6B", "25/4B", "25/0B"}, {"L", "26/6C", "26/4C", "26/0C"},
    {"M", "32/6D", "32/4D", "32/0D"}, {"N", "31/6E", "31/4E", "31/0E"},
    {"O", "18/6F", "18/4F", "18/0F"}, {"P", "19/70", "19/50", "19/10"},
    {"Q", "10/71", "10/51", "10/11"}, {"R", "13/72", "13/52", "13/12"},
    {"S", "1F/73", "1F/53", "1F/13"}, {"T", "14/74", "14/54", "14/14"},
    {"U", "16/75", "16/55", "16/15"}, {"V", "2F/76", "2F/56", "2F/16"},
    {"W", "11/77", "11/57", "11/17"}, {"X", "2D/78", "2D/58", "2D/18"},
    {"Y", "15/79", "15/59", "15/19"}, {"Z", "2C/7A", "2C/5A", "2C/1A"},
    {"[", "1A/5B", "1A/7B", "1A/1B"}, {"\\", "2B/5C", "2B/7C", "2B/1C"},
    {"]", "1B/5D", "1B/7D", "1B/1D"},
    {"F1",  "3B/00", "54/00", "5E/00"}, {"F2",  "3C/00", "55/00", "5F/00"},
    {"F3",  "3D/00", "56/00", "60/00"}, {"F4",  "3E/00", "57/00", "61/00"},
    {"F5",  "3F/00", "58/00", "62/00"}, {"F6",  "40/00", "59/00", "63/00"},
    {"F7",  "41/00", "5A/00", "64/00"}, {"F8",  "42/00", "5B/00", "65/00"},
    {"F9",  "43/00", "5C/00", "66/00"}, {"F10", "44/00", "5D/00", "67/00"},
    // The keypad's navigation half (with Shift, or Num Lock on, it types the digits).
    {"Home", "47/00", "47/37", "77/00"}, {"Up",   "48/00", "48/38", "-"},
    {"PgUp", "49/00", "49/39", "84/00"}, {"Left", "4B/00", "4B/34", "73/00"},
    {"Right","4D/00", "4D/36", "74/00"}, {"End",  "4F/00", "4F/31", "75/00"},
    {"Down", "50/00", "50/32", "-"},     {"PgDn", "51/00", "51/33", "76/00"},
    {"Ins",  "52/00", "52/30", "-"},     {"Del",  "53/00", "53/2E", "-"},
};
// clang-format on

// The host keys each published key is: the keypad's navigation keys also as the grey keys of
// the extended keyboard, which return the same AH with AL 00h (or E0h, through function 10h).
struct HostKeys {
  const char* name;
  std::vector<Key> keys;
};

// clang-format off
const HostKeys kHostKeys[] = {
    {"Esc", {Key::escape}}, {"Backspace", {Key::backspace}}, {"Tab", {Key::tab}},
    {"Enter", {Key::enter, Key::keypad_enter}},
    {"[", {Key::left_bracket}}, {"\\", {Key::backslash}}, {"]", {Key::right_bracket}},
    {"F1", {Key::f1}}, {"F2", {Key::f2}}, {"F3", {Key::f3}}, {"F4", {Key::f4}},
    {"F5", {Key::f5}}, {"F6", {Key::f6}}, {"F7", {Key::f7}}, {"F8", {Key::f8}},
    {"F9", {Key::f9}}, {"F10", {Key::f10}},
    {"Home", {Key::home, Key::keypad_7}},     {"Up", {Key::up, Key::keypad_8}},
    {"PgUp", {Key::page_up, Key::keypad_9}},  {"Left", {Key::left, Key::keypad_4}},
    {"Right", {Key::right, Key::keypad_6}},   {"End", {Key::end, Key::keypad_1}},
    {"Down", {Key::down, Key::keypad_2}},     {"PgDn", {Key::page_down, Key::keypad_3}},
    {"Ins", {Key::insert, Key::keypad_0}},    {"Del", {Key::del, Key::keypad_period}},
};
// clang-format on

std::vector<Key> host_keys(const std::string& name) {
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
    return {static_cast<Key>(name[0] - 'A')};
  for (const HostKeys& h : kHostKeys)
    if (name == h.name) return h.keys;
  return {};
}

// What the program reads for a published AH/AL pair.
std::string read_by_program(const char* pair) {
  unsigned ah = 0, al = 0;
  EXPECT_EQ(std::sscanf(pair, "%2x/%2x", &ah, &al), 2) << pair;
  if (al != 0) return std::string(1, static_cast<char>(al));
  return std::string(1, '\0') + static_cast<char>(ah);
}

bool printable(const std::string& typed) {
  return typed.size() == 1 && typed[0] >= 0x20 && typed[0] < 0x7F;
}

constexpr host::Modifiers kNone{};
constexpr host::Modifiers kLeftShift{true, false, false, false, false};
constexpr host::Modifiers kRightShift{false, true, false, false, false};
constexpr host::Modifiers kCtrl{false, false, true, false, false};

// Every key of the table types what the PC's keyboard types: a key alone as the Normal
// column (a printable character arrives as committed text instead, so that an input method
// can compose it); Shift-Tab as the Shift column, where the editor's other keys read the
// same with Shift; Ctrl as the Ctrl column for the control codes of the letters and [ \ ].
TEST(KeyTable, TypesWhatThePublishedScanCodesSay) {
  for (const Published& row : kPublished) {
    const std::vector<Key> keys = host_keys(row.name);
    ASSERT_FALSE(keys.empty()) << row.name;
    const std::string normal = read_by_program(row.normal);
    const std::string ctrl = read_by_program(row.ctrl[0] == '-' ? "00/00" : row.ctrl);
    const bool control_code =
        printable(normal) && ctrl.size() == 1 && ctrl[0] > 0 && ctrl[0] < 0x20;
    for (Key key : keys) {
      SCOPED_TRACE(row.name);
      EXPECT_EQ(host::pc_key(key, kNone), printable(normal) ? "" : normal);
      for (host::Modifiers shift : {kLeftShift, kRightShift}) {
        const std::string shifted = host::pc_key(key, shift);
        if (key == Key::tab) {
          EXPECT_EQ(shifted, read_by_program(row.shift));
        } else {
          EXPECT_EQ(shifted, printable(normal) ? "" : normal);
        }
      }
      if (control_code) {
        EXPECT_EQ(host::pc_key(key, kCtrl), ctrl);
      }
    }
  }
}

// With Num Lock on the keypad types its digits and point, which arrive as committed text.
TEST(KeyTable, KeypadWithNumLockTypesNoKeyOfItsOwn) {
  const host::Modifiers num_lock{false, false, false, false, true};
  for (Key key :
       {Key::keypad_0, Key::keypad_1, Key::keypad_2, Key::keypad_3, Key::keypad_4, Key::keypad_5,
        Key::keypad_6, Key::keypad_7, Key::keypad_8, Key::keypad_9, Key::keypad_period}) {
    EXPECT_EQ(host::pc_key(key, num_lock), "") << static_cast<int>(key);
  }
  EXPECT_EQ(host::pc_key(Key::keypad_enter, num_lock), "\r");
}

// The web page's keys: a KeyboardEvent's key and code values name the host key that the
// desktop's key of the same name is.
TEST(DomKeys, NameTheHostKeys) {
  struct Case {
    const char* key;
    const char* code;
    std::optional<Key> host;
  };
  const Case cases[] = {
      {"ArrowUp", "ArrowUp", Key::up},
      {"ArrowDown", "ArrowDown", Key::down},
      {"ArrowLeft", "ArrowLeft", Key::left},
      {"ArrowRight", "ArrowRight", Key::right},
      {"PageUp", "PageUp", Key::page_up},
      {"PageDown", "PageDown", Key::page_down},
      {"Home", "Home", Key::home},
      {"End", "End", Key::end},
      {"Insert", "Insert", Key::insert},
      {"Delete", "Delete", Key::del},
      {"F1", "F1", Key::f1},
      {"F3", "F3", Key::f3},
      {"F10", "F10", Key::f10},
      {"Enter", "Enter", Key::enter},
      {"Enter", "NumpadEnter", Key::keypad_enter},
      {"Escape", "Escape", Key::escape},
      {"Tab", "Tab", Key::tab},
      {"Backspace", "Backspace", Key::backspace},
      {"q", "KeyQ", Key::q},
      {"P", "KeyP", Key::p},
      {"a", "KeyQ", Key::a},  // the letter the layout gives, not the key's place
      {"[", "BracketLeft", Key::left_bracket},
      {"\\", "Backslash", Key::backslash},
      {"]", "BracketRight", Key::right_bracket},
      // Keypad: with Num Lock off the browser names the navigation key itself.
      {"ArrowUp", "Numpad8", Key::up},
      {"Delete", "NumpadDecimal", Key::del},
      // Keys that type text or nothing.
      {"8", "Numpad8", std::nullopt},
      {" ", "Space", std::nullopt},
      {"Shift", "ShiftLeft", std::nullopt},
      {"Control", "ControlLeft", std::nullopt},
      {"F11", "F11", std::nullopt},
      {"Unidentified", "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::dom_key(c.key, c.code), c.host) << c.key << " " << c.code;
}

TEST(DomKeys, ShiftFlagsFollowTheModifiers) {
  EXPECT_EQ(host::shift_flags(kNone), 0x00);
  EXPECT_EQ(host::shift_flags(kLeftShift), 0x02);
  EXPECT_EQ(host::shift_flags(kRightShift), 0x01);
  EXPECT_EQ(host::shift_flags({true, true, true, true, true}), 0x0F);
}

}  // namespace
