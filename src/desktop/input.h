// Host input events to the emulated keyboard and mouse.
#pragma once

#include <SDL.h>

#include "host/key_map.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"

namespace desktop {

class Input {
 public:
  // scale: window pixels per screen pixel, so that one mickey is one screen pixel.
  Input(pc::Keyboard& keyboard, pc::Mouse& mouse, int scale)
      : keyboard_(keyboard), mouse_(mouse), scale_(scale < 1 ? 1 : scale) {}

  // Feeds one event to the devices. Closing the window types Esc, so that the program's own
  // questions guard unsaved work.
  void handle(const SDL_Event& event);
  void set_scale(int scale) { scale_ = scale < 1 ? 1 : scale; }

 private:
  void held(uint16_t mod);
  void motion(int dx, int dy);

  host::HeldShift held_shift_;
  codes::ShiftJisText text_;  // committed text to Shift-JIS
  pc::Keyboard& keyboard_;
  pc::Mouse& mouse_;
  int scale_;
  int rest_x_ = 0, rest_y_ = 0;  // window pixels not yet a whole mickey
};

}  // namespace desktop
