// The web page's host: the emulated PC driven by the page (canvas, DOM key, composition and
// pointer events, WebAudio) through the functions the page calls (web_main.cpp). The
// program runs under Asyncify: a keyboard read that finds the buffer empty shows the frame,
// reports the files written, and then waits in the page's event loop, where the page's
// handlers push input.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/key_map.h"
#include "pc/pc.h"
#include "web/written_files.h"

namespace kdj {
struct Program;
}

namespace web {

struct Settings {
  std::string fonts;  // the font driver's files, colon-separated
};

// How often a polling program is resumed while no input arrives. Input resumes it at once.
// The program's screens change by themselves only where a cursor blinks, at bit 3 of the
// tick count; a poll finding the keyboard empty shows nothing new until that bit changes, so
// after the polls that finish the work of an input, the next poll comes when it changes, as
// a PC's timer would show it.
struct PollPace {
  static constexpr int kBusyPolls = 3;  // polls at once after an input: the work it started
  static constexpr int kBusyPollMs = 1;
  static constexpr uint32_t kBlinkTicks = 8;  // the blink's phase: bit 3 of the tick count
};

class Host {
 public:
  explicit Host(const Settings& settings);

  // Runs the program on the font `name`, one argument naming exactly that file, with the
  // options after it (UTF-8); with no name, options is the whole command line. Returns the
  // exit code (4: it failed with an exception).
  int run(const std::string& name, const std::string& options);

  // Input from the page. key: KeyboardEvent.key and .code (a Shift key's "Shift" is a Shift
  // pressed anew: the page leaves out repeats); true when it typed a PC key.
  bool key_down(const std::string& key, const std::string& code, host::Modifiers mods);
  void held(host::Modifiers mods);
  void text(const std::string& utf8);
  // Mouse motion in mickeys (one a screen dot).
  void pointer_move(int dx, int dy);
  void left_button(bool down);
  // Ends the program at its next keyboard read, as a power-off would: what it wrote stays
  // written, what it held in memory is lost. run() then returns kPoweredOff.
  void power_off() { powered_off_ = true; }
  static constexpr int kPoweredOff = -1;

  // The milliseconds until the polling program is resumed without input; -1: only input.
  int poll_delay_ms(bool waiting) const;

  pc::Pc& machine() { return machine_; }
  // The program's state while it runs, read between its keyboard reads; null otherwise.
  const kdj::Program* program() const { return program_; }

 private:
  void on_empty(bool waiting);
  void present();
  void offer_written();
  void input() { polls_since_input_ = 0; }

  const kdj::Program* program_ = nullptr;
  std::shared_ptr<WrittenFiles> files_;
  pc::Pc machine_;
  host::HeldShift held_shift_;
  codes::ShiftJisText text_;  // composed text to Shift-JIS
  host::TickClock clock_;
  int polls_since_input_ = 0;
  bool powered_off_ = false;
  std::vector<uint8_t> shown_;  // the screen as the canvas shows it
  // The video memory and controller registers the canvas was drawn from.
  std::array<uint8_t, pc::kVideoMemorySize> shown_memory_{};
  std::array<uint8_t, 32> shown_crtc_{};
  uint32_t shown_generation_ = ~0u;
};

}  // namespace web
