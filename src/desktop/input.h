// Host input events to the emulated keyboard and mouse.
#pragma once

#include <SDL.h>

#include <deque>
#include <optional>

#include "host/key_map.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace desktop {

class Input {
 public:
  Input(pc::Keyboard& keyboard, pc::Mouse& mouse) : keyboard_(keyboard), mouse_(mouse) {}

  // Feeds one event to the devices. Closing the window types Esc, so that the program's own
  // questions guard unsaved work. The pointer's events come as screen dots (below).
  void handle(const SDL_Event& event);

  // The pointer, at screen dot (x, y). The mouse is moved so that the dot editor's cursor is
  // on the magnifier's cell under the pointer, as the editor clamps its position: within the
  // magnifier, a cell crossed in as many mickeys as its pixels (magnifier_cell). Entering the
  // window or pressing the button first moves the mouse far to the top left (the editor's
  // position stops at 0, 0 whatever it was), then onto the cell, each at a read of its own;
  // later motion is sent from there. A press outside the magnifier sets no dot.
  void set_glyph_size(int width, int height);
  // The program showed another screen (the dot editor starts at 0, 0): the next motion places
  // the mouse anew.
  void forget_position() { position_.reset(); }
  void pointer_entered(int x, int y);
  void pointer_moved(int x, int y);
  void left_button(bool down, int x, int y);
  // Gives the mouse the next step of the pointer's for the program's next read; false when
  // none waits.
  bool next_step();

 private:
  struct Point {
    int x, y;
  };
  struct Step {
    int dx = 0, dy = 0;
    std::optional<bool> button;
  };
  void held(uint16_t mod);
  Point target(int x, int y) const;
  bool on_magnifier(int x, int y) const;
  void place(int x, int y);

  host::HeldShift held_shift_;
  codes::ShiftJisText text_;  // committed text to Shift-JIS
  pc::Keyboard& keyboard_;
  pc::Mouse& mouse_;
  int glyph_width_ = 16, glyph_height_ = 16;
  std::optional<Point> position_;  // where the program's position is, in mickeys, once known
  bool pen_ = false;               // the button went down on the magnifier
  std::deque<Step> steps_;
};

}  // namespace desktop
