// The desktop host: the emulated PC driven by SDL (window, keyboard, mouse, sound) with the
// terminal as its text screen.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>

#include "desktop/audio.h"
#include "desktop/input.h"
#include "desktop/settings.h"
#include "desktop/window.h"
#include "host/clock.h"
#include "pc/pc.h"

namespace desktop {

// Whether a window can be shown: initialises SDL's video (leaving it initialised) and
// refuses the headless drivers SDL falls back to when no display is reachable.
bool open_display();

class Host {
 public:
  // display: open_display() succeeded. Without one the video BIOS has no graphics mode.
  Host(const Settings& settings, bool display);

  // Runs the program on the machine; returns the exit status of its ending
  // (host/exit_status.h). A signal ends it at once, with the files closed and the window
  // gone; the signal's number is then returned as 128 + n. 1: the window could not be
  // opened; 4: the program failed with an exception.
  int run(const pc::Bytes& command_line);

  pc::Pc& machine() { return machine_; }

 private:
  void on_empty(bool waiting);
  void on_mode_set();
  void handle(const SDL_Event& event);
  void wait_for_events(int ms);
  void check_signal();

  bool display_;
  pc::Pc machine_;
  Window window_;
  Input input_;
  Audio audio_;
  host::TickClock clock_;
  bool window_failed_ = false;
  uint32_t last_input_ = 0;  // SDL_GetTicks() of the last event
  std::string output_;       // what the program wrote to standard output
};

// For the program's standard output: the hint on the /BIG option after the message that a font
// is over 24 dots, or empty.
std::string size_hint(const std::string& program_output);

// The whole program: arguments and environment to exit code.
int desktop_main(int argc, char** argv);

}  // namespace desktop
