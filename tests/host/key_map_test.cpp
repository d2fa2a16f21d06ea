// The web page's keys through the shared key table: DOM key and code values with the
// modifiers held to the PC keys the desktop types for the same keys.
#include "host/key_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Case {
  const char* key;
  const char* code;
  host::Modifiers mods;
  std::string typed;  // empty: no key of its own
};

constexpr host::Modifiers kNone{};
constexpr host::Modifiers kCtrl{false, false, true, false, false};
constexpr host::Modifiers kShift{true, false, false, false, false};
constexpr host::Modifiers kNumLock{false, false, false, false, true};

TEST(DomKeys, TypeWhatTheDesktopTypes) {
  const Case cases[] = {
      {"ArrowUp", "ArrowUp", kNone, "\0\x48"s},
      {"ArrowDown", "ArrowDown", kShift, "\0\x50"s},
      {"ArrowLeft", "ArrowLeft", kNone, "\0\x4B"s},
      {"ArrowRight", "ArrowRight", kCtrl, "\0\x4D"s},
      {"PageUp", "PageUp", kNone, "\0\x49"s},
      {"PageDown", "PageDown", kNone, "\0\x51"s},
      {"Home", "Home", kNone, "\0\x47"s},
      {"End", "End", kNone, "\0\x4F"s},
      {"Insert", "Insert", kNone, "\0\x52"s},
      {"Delete", "Delete", kNone, "\0\x53"s},
      {"F1", "F1", kNone, "\0\x3B"s},
      {"F3", "F3", kNone, "\0\x3D"s},
      {"F10", "F10", kNone, "\0\x44"s},
      {"Enter", "Enter", kShift, "\r"},
      {"Enter", "NumpadEnter", kNone, "\r"},
      {"Escape", "Escape", kNone, "\x1B"},
      {"Tab", "Tab", kNone, "\t"},
      {"Tab", "Tab", kShift, "\0\x0F"s},
      {"Backspace", "Backspace", kNone, "\b"},
      {"q", "KeyQ", kCtrl, "\x11"},
      {"P", "KeyP", {true, false, true, false, false}, "\x10"},  // Ctrl+Shift+P
      {"a", "KeyQ", kCtrl, "\x01"},  // the letter the layout gives, not the key's place
      {"[", "BracketLeft", kCtrl, "\x1B"},
      {"]", "BracketRight", kCtrl, "\x1D"},
      // Keypad: with Num Lock off the browser names the navigation key itself.
      {"ArrowUp", "Numpad8", kNone, "\0\x48"s},
      {"Delete", "NumpadDecimal", kNone, "\0\x53"s},
      // Printable keys type text; modifiers alone type nothing.
      {"q", "KeyQ", kNone, ""},
      {"8", "Numpad8", kNumLock, ""},
      {" ", "Space", kShift, ""},
      {"Shift", "ShiftLeft", kShift, ""},
      {"Control", "ControlLeft", kCtrl, ""},
      {"F11", "F11", kNone, ""},
      {"Unidentified", "", kNone, ""},
  };
  for (const Case& c : cases) {
    auto key = host::dom_key(c.key, c.code);
    const std::string typed = key ? host::pc_key(*key, c.mods) : "";
    EXPECT_EQ(typed, c.typed) << c.key << " " << c.code;
  }
}

TEST(DomKeys, ShiftFlagsFollowTheModifiers) {
  EXPECT_EQ(host::shift_flags(kNone), 0x00);
  EXPECT_EQ(host::shift_flags(kShift), 0x02);
  EXPECT_EQ(host::shift_flags({false, true, false, false, false}), 0x01);
  EXPECT_EQ(host::shift_flags({true, true, true, true, true}), 0x0F);
}

}  // namespace
