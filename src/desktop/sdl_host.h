// The desktop host: the emulated PC driven by SDL (window, keyboard, mouse, sound) with the
// terminal as its text screen.
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>

#include "codes/text.h"
#include "desktop/audio.h"
#include "desktop/input.h"
#include "desktop/settings.h"
#include "desktop/text_screen.h"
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
  Host(const Settings& settings, bool display, Getenv getenv);

  // Runs the program on the machine; returns the exit status of its ending
  // (host/exit_status.h). A signal ends it at once, with the files closed and the window
  // gone; the signal's number is then returned as 128 + n. 1: the window could not be
  // opened; 4: the program failed with an exception. After a run-time error the window
  // stays on the final text screen until a key or its close.
  int run(const pc::Bytes& command_line);

  pc::Pc& machine() { return machine_; }

 private:
  void on_empty(bool waiting);
  void on_mode_set();
  void on_text(std::FILE* stream, const std::string& text);
  void handle(const SDL_Event& event);
  void pointer(const SDL_Event& event);
  void wait_for_events(int ms);
  void check_signal();
  void check_window();
  void open_window();
  void present();
  void keep_final_screen(const std::string& title);
  void tell_failed_start(const std::string& report);
  std::string title(const std::string& what) const;

  bool display_;
  Getenv getenv_;
  pc::Pc machine_;
  Window window_;
  Input input_;
  Audio audio_;
  host::TickClock clock_;
  TextScreen text_;
  codes::ShiftJisText sjis_;
  bool window_failed_ = false;
  bool window_shown_ = false;       // a window was opened during the run
  uint32_t last_input_ = 0;         // SDL_GetTicks() of the last event
  std::string screen_text_;         // what it wrote since the last switch to a text mode
  std::string font_;                // the font's name as the host gives it
  std::string_view titled_screen_;  // the program's screen the title names
};

// The whole program: arguments and environment to exit code.
int desktop_main(int argc, char** argv);

}  // namespace desktop
