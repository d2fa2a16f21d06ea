// The web page's host: the emulated PC driven by the page (canvas, DOM key, composition and
// pointer events, WebAudio) through the functions the page calls (web_main.cpp). The
// program runs under Asyncify: a keyboard read that finds the buffer empty shows the frame
// and then waits in the page's event loop, where the page's handlers push input.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/key_map.h"
#include "pc/pc.h"

namespace web {

struct Settings {
  std::string fonts;  // the font driver's files, colon-separated
};

class Host {
 public:
  explicit Host(const Settings& settings);

  // Runs the program on the font `name`, one argument naming exactly that file, with the
  // options after it (UTF-8); with no name, options is the whole command line. Returns the
  // exit code (4: it failed with an exception).
  int run(const std::string& name, const std::string& options);

  // Input from the page. key: KeyboardEvent.key and .code; true when it typed a PC key.
  bool key_down(const std::string& key, const std::string& code, host::Modifiers mods);
  void held(host::Modifiers mods);
  void text(const std::string& utf8);
  // Pointer motion in device pixels; `scale` device pixels make one screen dot.
  void pointer_move(int dx, int dy);
  void left_button(bool down) { machine_.mouse.set_left(down); }
  void set_scale(int scale);
  // Draws the screen where it changed since it was last drawn.
  void present();

  pc::Pc& machine() { return machine_; }

 private:
  void on_empty(bool waiting);

  pc::Pc machine_;
  host::TickClock clock_;
  std::vector<uint8_t> frame_;  // the screen as rendered now
  std::vector<uint8_t> shown_;  // the screen as the canvas shows it
  // The video memory and controller registers the canvas was drawn from.
  std::array<uint8_t, pc::kVideoMemorySize> shown_memory_{};
  std::array<uint8_t, 32> shown_crtc_{};
  uint32_t shown_generation_ = ~0u;
  int scale_ = 1;
  int rest_x_ = 0, rest_y_ = 0;  // device pixels not yet a whole mickey
};

}  // namespace web
