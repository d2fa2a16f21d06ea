// Host events to the keys, shift flags and mouse counts the emulated PC delivers.
#include "desktop/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/key_map.h"

namespace {

using namespace std::string_literals;

SDL_Event key_event(uint32_t type, SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event text_event(const std::string& text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  text.copy(e.text.text, sizeof e.text.text - 1);
  return e;
}

SDL_Event window_event(uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

struct Machine {
  pc::Keyboard keyboard;
  pc::Mouse mouse{true};
  desktop::Input input{keyboard, mouse, 2};

  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (std::string k = keyboard.read(); !k.empty(); k = keyboard.read()) out.push_back(k);
    return out;
  }
};

struct KeyCase {
  SDL_Keycode sym;
  uint16_t mod;
  std::string key;  // empty: the press gives no key
  uint8_t flags;    // shift flags while the key is read
};

TEST(KeyMap, PressesGiveThePcKeysAndFlags) {
  const KeyCase cases[] = {
      {SDLK_RETURN, 0, "\r", 0},
      {SDLK_KP_ENTER, KMOD_NUM, "\r", 0},
      {SDLK_ESCAPE, 0, "\x1B", 0},
      {SDLK_TAB, 0, "\t", 0},
      {SDLK_TAB, KMOD_LSHIFT, "\0\x0F"s, 0x02},
      {SDLK_BACKSPACE, 0, "\b", 0},
      {SDLK_UP, 0, "\0\x48"s, 0},
      {SDLK_DOWN, KMOD_LSHIFT, "\0\x50"s, 0x02},
      {SDLK_LEFT, KMOD_RSHIFT, "\0\x4B"s, 0x01},
      {SDLK_RIGHT, KMOD_LSHIFT | KMOD_RSHIFT, "\0\x4D"s, 0x03},
      {SDLK_PAGEUP, 0, "\0\x49"s, 0},
      {SDLK_PAGEDOWN, 0, "\0\x51"s, 0},
      {SDLK_HOME, 0, "\0\x47"s, 0},
      {SDLK_END, 0, "\0\x4F"s, 0},
      {SDLK_INSERT, 0, "\0\x52"s, 0},
      {SDLK_DELETE, 0, "\0\x53"s, 0},
      {SDLK_F1, 0, "\0\x3B"s, 0},
      {SDLK_F2, 0, "\0\x3C"s, 0},
      {SDLK_F3, 0, "\0\x3D"s, 0},
      {SDLK_F10, 0, "\0\x44"s, 0},
      // The keypad: navigation with Num Lock off, digits (as text) with it on.
      {SDLK_KP_8, 0, "\0\x48"s, 0},
      {SDLK_KP_2, 0, "\0\x50"s, 0},
      {SDLK_KP_4, 0, "\0\x4B"s, 0},
      {SDLK_KP_6, KMOD_LSHIFT, "\0\x4D"s, 0x02},
      {SDLK_KP_9, 0, "\0\x49"s, 0},
      {SDLK_KP_3, 0, "\0\x51"s, 0},
      {SDLK_KP_7, 0, "\0\x47"s, 0},
      {SDLK_KP_1, 0, "\0\x4F"s, 0},
      {SDLK_KP_0, 0, "\0\x52"s, 0},
      {SDLK_KP_PERIOD, 0, "\0\x53"s, 0},
      {SDLK_KP_8, KMOD_NUM, "", 0},
      {SDLK_KP_PERIOD, KMOD_NUM, "", 0},
      {SDLK_KP_5, 0, "", 0},
      // Ctrl and a letter: 01h to 1Ah.
      {SDLK_a, KMOD_LCTRL, "\x01", 0x04},
      {SDLK_e, KMOD_LCTRL, "\x05", 0x04},
      {SDLK_x, KMOD_RCTRL, "\x18", 0x04},
      {SDLK_y, KMOD_RCTRL, "\x19", 0x04},  // the dot editor's redo
      {SDLK_z, KMOD_LCTRL, "\x1A", 0x04},  // its undo; with Shift its redo
      {SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, "\x1A", 0x06},
      {SDLK_LEFTBRACKET, KMOD_LCTRL, "\x1B", 0x04},
      {SDLK_UP, KMOD_LALT, "\0\x48"s, 0x08},
      // Printable keys and modifiers give no key of their own.
      {SDLK_a, 0, "", 0},
      {SDLK_a, KMOD_LSHIFT, "", 0x02},
      {SDLK_SPACE, 0, "", 0},
      {SDLK_LSHIFT, KMOD_LSHIFT, "", 0x02},
      {SDLK_LCTRL, KMOD_LCTRL, "", 0x04},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod));
    Machine m;
    m.input.handle(key_event(SDL_KEYDOWN, c.sym, c.mod));
    m.input.handle(key_event(SDL_KEYUP, c.sym, 0));  // released before the program reads
    std::string key = m.keyboard.read();
    EXPECT_EQ(key, c.key);
    if (!c.key.empty()) {
      EXPECT_EQ(m.keyboard.shift_flags(), c.flags);
      EXPECT_EQ(m.keyboard.read(), "");
    }
  }
}

TEST(KeyMap, ShiftFlagsFollowTheModifiersHeld) {
  Machine m;
  struct Step {
    uint32_t type;
    SDL_Keycode sym;
    uint16_t mod;  // as SDL reports it with the event
    uint8_t flags;
  };
  const Step steps[] = {
      {SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT, 0x02},
      {SDL_KEYDOWN, SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT, 0x03},
      {SDL_KEYUP, SDLK_LSHIFT, KMOD_RSHIFT, 0x01},
      {SDL_KEYDOWN, SDLK_LCTRL, KMOD_RSHIFT | KMOD_LCTRL, 0x05},
      {SDL_KEYDOWN, SDLK_RALT, KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT, 0x0D},
      {SDL_KEYUP, SDLK_RSHIFT, KMOD_LCTRL | KMOD_RALT | KMOD_NUM, 0x0C},
      {SDL_KEYUP, SDLK_LCTRL, KMOD_RALT | KMOD_CAPS, 0x08},
      {SDL_KEYUP, SDLK_RALT, 0, 0x00},
  };
  for (const Step& s : steps) {
    m.input.handle(key_event(s.type, s.sym, s.mod));
    EXPECT_EQ(m.keyboard.shift_flags(), s.flags) << SDL_GetKeyName(s.sym);
  }
  // Shift held alone shows in the flags with no key in the buffer (the dot editor draws).
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
  EXPECT_TRUE(m.keyboard.empty());
  EXPECT_EQ(m.keyboard.shift_flags(), 0x02);
  // A release never seen while another window had the focus.
  m.input.handle(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_EQ(m.keyboard.shift_flags(), 0x00);
}

// Shift+Enter is one stroke, as kdj-replay's S-Enter: the Enter is read with Shift, and the
// screen it opens finds Shift up (the dot editor sets no dot) until Shift is pressed again.
// Shift held for the pen stays held across the keys that move the cursor.
TEST(KeyMap, ShiftTypedWithEnterGoesWithTheEnter) {
  Machine m;
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_RETURN, KMOD_LSHIFT));
  EXPECT_EQ(m.keyboard.read(), "\r");
  EXPECT_EQ(m.keyboard.shift_flags(), 0x02) << "while the Enter is handled";
  EXPECT_EQ(m.keyboard.read(), "");
  EXPECT_EQ(m.keyboard.shift_flags(), 0x00) << "the next screen, Shift still down";
  SDL_Event repeat = key_event(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT);
  repeat.key.repeat = 1;
  m.input.handle(repeat);
  EXPECT_EQ(m.keyboard.shift_flags(), 0x00) << "a repeat is no new press";
  m.input.handle(key_event(SDL_KEYUP, SDLK_LSHIFT, 0));
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT));
  EXPECT_EQ(m.keyboard.shift_flags(), 0x02) << "pressed again";
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_RIGHT, KMOD_LSHIFT));
  EXPECT_EQ(m.keyboard.read(), "\0\x4D"s);
  EXPECT_EQ(m.keyboard.read(), "");
  EXPECT_EQ(m.keyboard.shift_flags(), 0x02) << "the pen stays down";
}

TEST(KeyMap, CommittedTextArrivesAsShiftJisKeys) {
  struct TextCase {
    std::string utf8;
    std::vector<std::string> keys;
  };
  const TextCase cases[] = {
      {"A", {"A"}},
      {" ", {" "}},
      {"~", {"~"}},
      {"\xE3\x81\x82", {"\x82", "\xA0"}},              // あ
      {"\xE6\xBC\xA2", {"\x8A", "\xBF"}},              // 漢
      {"\xEF\xBD\xB1", {"\xB1"}},                      // ｱ (half-width)
      {"a\xE3\x82\xA2z", {"a", "\x83", "\x41", "z"}},  // aアz
      {"\xE2\x82\xAC", {}},                            // € has no Shift-JIS form
      {"\xF0\x9F\x98\x80", {}},                        // an emoji neither
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.utf8);
    Machine m;
    m.input.handle(text_event(c.utf8));
    EXPECT_EQ(m.keys(), c.keys);
  }
}

TEST(KeyMap, TextTypedWithShiftHeldCarriesTheFlag) {
  Machine m;
  m.input.handle(key_event(SDL_KEYDOWN, SDLK_RSHIFT, KMOD_RSHIFT));
  m.input.handle(text_event("E"));
  m.input.handle(key_event(SDL_KEYUP, SDLK_RSHIFT, 0));
  EXPECT_EQ(m.keyboard.read(), "E");
  EXPECT_EQ(m.keyboard.shift_flags(), 0x01);
}

TEST(KeyMap, ClosingTheWindowTypesEsc) {
  Machine m;
  m.input.handle(window_event(SDL_WINDOWEVENT_CLOSE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  m.input.handle(quit);
  EXPECT_EQ(m.keys(), std::vector<std::string>{"\x1B"});
}

TEST(Mouse, MotionCountsOneMickeyPerScreenPixel) {
  Machine m;  // window scale 2
  auto move = [&](int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    m.input.handle(e);
  };
  int16_t dx, dy;
  move(3, -3);  // 1.5 screen pixels each way
  m.mouse.motion(dx, dy);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, -1);
  move(1, -1);  // the halves left over make one more
  m.mouse.motion(dx, dy);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, -1);
  move(1, 0);
  move(-1, 0);
  m.mouse.motion(dx, dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
  move(20, 7);
  m.mouse.motion(dx, dy);
  EXPECT_EQ(dx, 10);
  EXPECT_EQ(dy, 3);
}

TEST(Mouse, LeftButtonOnly) {
  Machine m;
  auto button = [&](uint32_t type, uint8_t which) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    m.input.handle(e);
  };
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
  EXPECT_EQ(m.mouse.buttons(), 0);
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  EXPECT_EQ(m.mouse.buttons(), 1);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
  EXPECT_EQ(m.mouse.buttons(), 1);
  button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
  EXPECT_EQ(m.mouse.buttons(), 0);
}

}  // namespace
