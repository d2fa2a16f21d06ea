#include "desktop/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "desktop/quiet_stderr.h"
#include "host/exit_status.h"
#include "host/run.h"
#include "host/signals.h"
#include "startup/entry.h"
#include "startup/messages.h"

namespace desktop {

namespace {

// Longest waits for input when the buffer is empty. Input from the display ends a wait at
// once; an input method's text comes by another way and is taken when the wait ends, so
// polls wait briefly while the user types and longer once input has stopped. The polling
// program redraws (a blinking cursor, 0.44 s a phase) once per wait.
constexpr int kPollWaitMs = 5;
constexpr int kIdlePollWaitMs = 25;
constexpr uint32_t kTypingMs = 2000;  // how long after input polls stay brief
constexpr int kWaitingReadMs = 50;

pc::PcConfig machine_config(const Settings& settings, bool display) {
  pc::PcConfig config;
  config.fonts = settings.fonts;
  if (settings.modes) config.video.graphics_modes = *settings.modes;
  if (!display) config.video.graphics_modes.clear();
  if (settings.entry_mode) config.video.entry_mode = *settings.entry_mode;
  return config;
}

void write_out(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

bool open_display() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool headless =
      driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                 std::strcmp(driver, "evdev") == 0);
  if ((headless && !(asked && *asked)) || SDL_GetNumVideoDisplays() < 1) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

Host::Host(const Settings& settings, bool display)
    : display_(display),
      machine_(machine_config(settings, display)),
      window_(settings.scale > 0 ? settings.scale
              : display          ? fitting_scale()
                                 : 1),
      input_(machine_.keyboard, machine_.mouse, window_.scale()) {
  machine_.dos.on_stdout = [this](const std::string& text) {
    write_out(stdout, text);
    output_ += text;
  };
  machine_.dos.on_console = [](const std::string& text) { write_out(stderr, text); };
  machine_.video.on_mode_set = [this](uint8_t) { on_mode_set(); };
  machine_.keyboard.on_empty = [this](bool waiting) { on_empty(waiting); };
  machine_.speaker.on_play = [this](const pc::Bytes& music) { audio_.play(music); };
  machine_.timer.source = [this] { return clock_.ticks(); };
}

// A signal ends the program at its next keyboard read.
void Host::check_signal() {
  if (host::pending_signal() != 0) throw pc::PowerOff{};
}

void Host::on_mode_set() {
  if (!machine_.video.graphics()) {
    window_.close();
    return;
  }
  if (!display_) return;
  std::string error;
  if (!window_.open(error)) {
    write_out(stderr, "kdj: cannot open the window: " + error + "\n");
    window_failed_ = true;
    throw pc::PowerOff{};
  }
  input_.set_scale(window_.shown_scale());
  window_.redraw();
}

void Host::handle(const SDL_Event& event) {
  last_input_ = SDL_GetTicks();
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_.redraw();
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      window_.resized();
      input_.set_scale(window_.shown_scale());
    }
  }
  input_.handle(event);
}

void Host::wait_for_events(int ms) {
  if (!display_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return;
  }
  // The wait reads the display connection once; what it queued is taken without reading
  // it again, which keeps an idle poll cheap.
  SDL_Event event;
  if (!SDL_WaitEventTimeout(&event, ms)) return;
  handle(event);
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) handle(event);
}

void Host::on_empty(bool waiting) {
  for (;;) {
    check_signal();
    int frame_due = window_.present_if_due(machine_.video, SDL_GetTicks());
    bool typing = SDL_GetTicks() - last_input_ < kTypingMs;
    int wait = waiting ? kWaitingReadMs : typing ? kPollWaitMs : kIdlePollWaitMs;
    wait_for_events(frame_due >= 0 && frame_due < wait ? frame_due : wait);
    check_signal();
    if (!machine_.keyboard.empty() || !waiting) return;
  }
}

int Host::run(const pc::Bytes& command_line) {
  std::optional<int> code;
  try {
    code = host::run_reporting_failure(
        machine_, "kdj", [&] { return kdj::run_program(machine_, command_line); },
        [](const std::string& text) { write_out(stderr, text); });
  } catch (const pc::PowerOff&) {
    machine_.dos.close_all();
    window_.close();
    std::fflush(stdout);
    if (window_failed_) return 1;
    return 128 + host::pending_signal();
  }
  window_.close();
  if (!code) {
    std::fflush(stdout);
    return host::kExitProgramFailed;
  }
  audio_.drain(3000);
  std::fflush(stdout);
  write_out(stderr, size_hint(output_));
  return host::exit_status(*code, machine_.ending);
}

std::string size_hint(const std::string& program_output) {
  std::string refused = kdj::message_text(3);
  refused.erase(refused.find_last_not_of("\r\n") + 1);
  if (program_output.find(refused) == std::string::npos) return {};
  return "kdj: fonts of up to 64 x 64 dots open with the option /BIG: kdj FONT /BIG\n";
}

int desktop_main(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  if (command_line.request == CommandLine::Request::help) {
    write_out(stdout, help_text());
    return 0;
  }
  if (command_line.request == CommandLine::Request::version) {
    write_out(stdout, "kdj " KDJ_VERSION "\n");
    return 0;
  }
  Settings settings;
  std::string error;
  if (!read_settings(std::getenv, settings, error)) {
    std::fprintf(stderr, "kdj: %s\n", error.c_str());
    return 2;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  host::install_signal_handlers();
  bool display = open_display();
  int code;
  {
    Host host(settings, display);
    code = host.run(join_arguments(host.machine().names, static_cast<int>(command_line.argv.size()),
                                   command_line.argv.data()));
  }
  SDL_Quit();
  host::end_by_pending_signal();
  return code;
}

}  // namespace desktop
