// Host events to the keys, shift flags and mouse counts the emulated PC delivers.
#include "desktop/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop/key_map.h"
#include "screen/glyph_ops.h"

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
  desktop::Input input{keyboard, mouse};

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

// The dot editor's side: each read of the mouse moves its position by the motion, clamped
// to the magnifier, and takes the button (kdj::magnifier_cell mickeys a cell).
struct Editor {
  int width, height;
  int x = 0, y = 0;
  bool button = false;
  int reads = 0;
  void read(pc::Mouse& mouse) {
    int16_t dx, dy;
    mouse.motion(dx, dy);
    const int cell = kdj::magnifier_cell(static_cast<int16_t>(width), static_cast<int16_t>(height));
    x = std::clamp(x + dx, 0, cell * width - 1);
    y = std::clamp(y + dy, 0, cell * height - 1);
    button = (mouse.buttons() & 1) != 0;
    ++reads;
  }
  // Reads as the program polls, one step of the pointer's at a time.
  void drain(Machine& m) {
    while (m.input.next_step()) read(m.mouse);
  }
  std::pair<int, int> cell() const {
    const int c = kdj::magnifier_cell(static_cast<int16_t>(width), static_cast<int16_t>(height));
    return {x / c, y / c};
  }
};

// Wherever the editor's position was (at 0, 0 when it opened, at an edge after motion outside
// the window), a press puts it on the cell under the pointer before the button comes.
TEST(Mouse, APressSetsTheDotUnderThePointer) {
  struct Case {
    int width, height;
    int start_x, start_y;  // the editor's position before, in mickeys
    int x, y;              // the pointer's screen dot
  };
  const Case cases[] = {
      {16, 16, 0, 0, 80 + 12 * 8 + 3, 64 + 12 * 8 + 7},
      {16, 16, 127, 127, 80 + 1 * 8, 64},
      {24, 24, 5, 190, 80 + 23 * 8 + 7, 64 + 23 * 8 + 7},
      {32, 32, 100, 0, 80 + 7 * 6 + 2, 64 + 30 * 6},
      {64, 64, 0, 0, 80 + 63 * 3, 64 + 17 * 3 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " dots, at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    Machine m;
    Editor editor{c.width, c.height, c.start_x, c.start_y};
    m.input.set_glyph_size(c.width, c.height);
    m.input.pointer_entered(0, 0);
    m.input.pointer_moved(c.x, c.y);
    m.input.left_button(true, c.x, c.y);
    bool was_placed_first = false;
    while (m.input.next_step()) {
      editor.read(m.mouse);
      const int cell =
          kdj::magnifier_cell(static_cast<int16_t>(c.width), static_cast<int16_t>(c.height));
      const std::pair<int, int> under = {(c.x - 80) / cell, (c.y - 64) / cell};
      if (editor.button) was_placed_first = editor.cell() == under;
    }
    EXPECT_TRUE(was_placed_first);
    EXPECT_TRUE(editor.button);
    m.input.left_button(false, c.x, c.y);
    editor.drain(m);
    EXPECT_FALSE(editor.button);
  }
}

// Motion after a press follows the pointer cell by cell, and stops at the magnifier's edge
// as the editor's position does, so that coming back finds the cell under the pointer again.
TEST(Mouse, MotionFollowsThePointerWithTheEditorsClamping) {
  Machine m;
  Editor editor{16, 16, 40, 40};
  m.input.set_glyph_size(16, 16);
  m.input.left_button(true, 80 + 4 * 8, 64 + 4 * 8);
  editor.drain(m);
  EXPECT_EQ(editor.cell(), std::make_pair(4, 4));
  struct Point {
    int x, y;
    std::pair<int, int> cell;
  };
  for (const Point& p : {Point{80 + 9 * 8, 64 + 2 * 8, {9, 2}}, Point{600, 20, {15, 0}},
                         Point{-300, 399, {0, 15}}, Point{80 + 5 * 8 + 1, 64 + 6 * 8, {5, 6}}}) {
    m.input.pointer_moved(p.x, p.y);
    editor.drain(m);
    EXPECT_EQ(editor.cell(), p.cell) << p.x << "," << p.y;
    EXPECT_TRUE(editor.button);
  }
}

// A press outside the magnifier gives no button: the character table, the preview and the
// reference view set no dot.
TEST(Mouse, APressOutsideTheMagnifierSetsNoDot) {
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {79, 100}, {80 + 128, 100}, {100, 63}, {100, 64 + 128}, {500, 300}}) {
    Machine m;
    Editor editor{16, 16};
    m.input.set_glyph_size(16, 16);
    m.input.left_button(true, x, y);
    editor.drain(m);
    EXPECT_FALSE(editor.button) << x << "," << y;
    m.input.left_button(false, x, y);
    editor.drain(m);
    EXPECT_FALSE(editor.button);
  }
}

TEST(Mouse, LeftButtonOnly) {
  Machine m;
  auto button = [&](uint32_t type, uint8_t which) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    m.input.handle(e);
  };
  // The host gives the pointer's events to the input as screen dots; handle() leaves the
  // mouse alone.
  button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
  EXPECT_EQ(m.mouse.buttons(), 0);
  m.input.left_button(true, 100, 100);
  while (m.input.next_step()) {
  }
  EXPECT_EQ(m.mouse.buttons(), 1);
}

}  // namespace
