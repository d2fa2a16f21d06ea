#include "desktop/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "desktop/notice.h"
#include "desktop/quiet_stderr.h"
#include "desktop/x_errors.h"
#include "host/exit_status.h"
#include "host/run.h"
#include "host/signals.h"
#include "host/startup_report.h"
#include "pc/keys.h"
#include "run/run.h"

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
constexpr int kFinalScreenWaitMs = 100;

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

// A key that ends the final screen: any but a modifier alone.
bool acknowledging_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN) return false;
  switch (e.key.keysym.sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
      return false;
    default:
      return true;
  }
}

bool closing(const SDL_Event& e) {
  return e.type == SDL_QUIT ||
         (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

}  // namespace

bool open_display() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  QuietStderr quiet;
  take_x_errors();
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

Host::Host(const Settings& settings, bool display, Getenv getenv)
    : display_(display),
      getenv_(std::move(getenv)),
      machine_(machine_config(settings, display)),
      window_(settings.scale),
      input_(machine_.keyboard, machine_.mouse) {
  machine_.dos.on_stdout = [this](const std::string& text) { on_text(stdout, text); };
  machine_.dos.on_console = [this](const std::string& text) { on_text(stderr, text); };
  machine_.video.on_mode_set = [this](uint8_t) { on_mode_set(); };
  machine_.keyboard.on_empty = [this](bool waiting) { on_empty(waiting); };
  machine_.speaker.on_play = [this](const pc::Bytes& music) { audio_.play(music); };
  machine_.timer.source = [this] { return clock_.ticks(); };
}

void Host::on_text(std::FILE* stream, const std::string& text) {
  write_out(stream, text);
  screen_text_ += text;
  text_.write(sjis_.to_sjis(text));
}

// A signal ends the program at its next keyboard read.
void Host::check_signal() {
  if (host::pending_signal() != 0) throw pc::PowerOff{};
}

std::string Host::title(const std::string& what) const {
  std::string t = "kdj";
  if (!font_.empty()) t += " - " + font_;
  if (!what.empty()) t += " - " + what;
  return t;
}

void Host::open_window() {
  std::string error;
  if (!window_.open(error)) {
    write_out(stderr, "kdj: cannot open the window: " + error + "\n");
    window_failed_ = true;
    throw pc::PowerOff{};
  }
  window_shown_ = true;
  window_.redraw();
}

// A text mode keeps the window, which shows the text screen from then on.
void Host::on_mode_set() {
  if (!machine_.video.graphics()) {
    text_.clear();
    screen_text_.clear();
    return;
  }
  if (display_) open_window();
}

// Another client destroyed the window (the close request was never sent): a new window,
// and Esc as the close button types, so that the program asks before it ends.
void Host::check_window() {
  if (!window_.is_open() || !x_window_lost(window_.x_window())) return;
  window_.close();
  open_window();
  machine_.keyboard.push(pc::key::esc);
}

void Host::present() {
  if (machine_.video.graphics()) return;
  if (text_.changed()) window_.show(text_.render(machine_.fonts));
}

void Host::pointer(const SDL_Event& event) {
  int x = 0, y = 0;
  if (event.type == SDL_MOUSEMOTION) {
    window_.screen_dot(event.motion.x, event.motion.y, x, y);
    input_.pointer_moved(x, y);
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    if (event.button.button != SDL_BUTTON_LEFT) return;
    window_.screen_dot(event.button.x, event.button.y, x, y);
    input_.left_button(event.type == SDL_MOUSEBUTTONDOWN, x, y);
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_ENTER) {
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    window_.screen_dot(wx, wy, x, y);
    input_.pointer_entered(x, y);
  }
}

void Host::handle(const SDL_Event& event) {
  last_input_ = SDL_GetTicks();
  if (event.type == SDL_WINDOWEVENT) {
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED) window_.redraw();
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.resized();
  }
  pointer(event);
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
    check_window();
    // The pointer's steps reach the program one read at a time.
    if (!waiting && input_.next_step()) return;
    if (machine_.screen != titled_screen_) {
      titled_screen_ = machine_.screen;
      window_.set_title(title(std::string(titled_screen_)));
      input_.forget_position();
    }
    present();
    int frame_due =
        machine_.video.graphics() ? window_.present_if_due(machine_.video, SDL_GetTicks()) : -1;
    bool typing = SDL_GetTicks() - last_input_ < kTypingMs;
    int wait = waiting ? kWaitingReadMs : typing ? kPollWaitMs : kIdlePollWaitMs;
    wait_for_events(frame_due >= 0 && frame_due < wait ? frame_due : wait);
    check_signal();
    if (!machine_.keyboard.empty() || !waiting) return;
  }
}

// The program has ended on a run-time error: its text screen stays until a key, the
// window's close, or a signal.
void Host::keep_final_screen(const std::string& what, const std::string& note) {
  window_.set_title(title(what + ": a key closes the window"));
  window_.redraw();
  window_.show(text_.render(machine_.fonts));
  if (notices_shown(display_))
    show_notice(getenv_, title(what), notice_text(screen_text_) + note, window_.sdl_window());
  for (;;) {
    if (host::pending_signal() != 0) return;
    if (window_.is_open() && x_window_lost(window_.x_window())) return;
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, kFinalScreenWaitMs)) continue;
    if (acknowledging_key(e) || closing(e)) return;
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                      e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_.resized();
      window_.redraw();
      window_.show(text_.render(machine_.fonts));
    }
  }
}

void Host::tell_failed_start(const std::string& report) {
  if (!notices_shown(display_)) return;
  show_notice(getenv_, title("cannot start"), notice_text(screen_text_) + report, nullptr);
}

int Host::run(const pc::Bytes& command_line) {
  font_ = host::font_argument(machine_.names, command_line);
  int width = 0, height = 0;
  if (host::font_glyph_size(font_, width, height)) input_.set_glyph_size(width, height);
  window_.set_title(title(""));
  std::optional<int> code;
  try {
    code = host::run_reporting_failure(
        machine_, "kdj", [&] { return kdj::run_program(machine_, command_line); },
        [this](const std::string& text) { on_text(stderr, text); });
  } catch (const pc::PowerOff&) {
    machine_.dos.close_all();
    window_.close();
    std::fflush(stdout);
    if (window_failed_) return 1;
    return 128 + host::pending_signal();
  }
  if (!code) {
    window_.close();
    std::fflush(stdout);
    tell_failed_start("");
    return host::kExitProgramFailed;
  }
  const int status = host::exit_status(*code, machine_.ending);
  std::fflush(stdout);
  const std::string report =
      host::startup_report("kdj", machine_.names, command_line, machine_.ending);
  write_out(stderr, report);
  const std::string kept = host::kept_write_note(machine_, "kdj");
  write_out(stderr, kept);
  if (status == host::kExitRunFailure && window_.is_open()) {
    const int error = machine_.ending.run_time_error;
    keep_final_screen(error == pc::kPermissionDenied
                          ? "the write was refused: the editor ended"
                          : "error " + std::to_string(error) + ": the editor ended",
                      kept);
  } else if (status != 0 && !window_shown_) {
    tell_failed_start(report);
  }
  window_.close();
  audio_.drain(3000);
  return status;
}

int desktop_main(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  if (command_line.request == CommandLine::Request::unknown_option) {
    write_out(stderr, "kdj: unknown option " + command_line.unknown +
                          " (a FONT of that name follows --)\n" + usage_text());
    return 2;
  }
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
  if (no_display(std::getenv, settings)) {
    write_out(stderr,
              "kdj: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
              "kdj-replay runs the editor without one\n");
    return 1;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  host::install_signal_handlers();
  bool display = open_display();
  if (display) {
    std::string note;
    settings.scale = window_scale(settings.scale, note);
    write_out(stderr, note);
  } else if (settings.scale <= 0) {
    settings.scale = 1;
  }
  int code;
  {
    Host host(settings, display, std::getenv);
    code = host.run(join_arguments(host.machine().names, static_cast<int>(command_line.argv.size()),
                                   command_line.argv.data()));
  }
  SDL_Quit();
  host::end_by_pending_signal();
  return code;
}

}  // namespace desktop
