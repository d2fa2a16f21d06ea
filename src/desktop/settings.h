// The desktop program's settings: its command line and the environment variables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/host_names.h"

namespace desktop {

struct Settings {
  std::string fonts;                          // KDJ_FONTS: font files for the driver
  int scale = 0;                              // KDJ_SCALE; 0: the largest that fits
  std::optional<std::vector<uint8_t>> modes;  // KDJ_MODES: graphics modes of the video BIOS
  std::optional<uint8_t> entry_mode;          // KDJ_ENTRY_MODE: the mode found at entry
};

using Getenv = std::function<const char*(const char*)>;

// False with a message naming the variable when one holds no valid value.
bool read_settings(const Getenv& getenv, Settings& settings, std::string& error);

// Whether kdj must refuse to start for want of a display: DISPLAY and WAYLAND_DISPLAY are
// unset (and SDL_VIDEODRIVER names no driver), and the video BIOS has graphics modes.
bool no_display(const Getenv& getenv, const Settings& settings);

// kdj's own options, handled before the program starts: --help (or -h), --version, and --,
// after which every argument reaches the program. The editor's options (-VM=xx, -BIG, -UNI,
// -SJIS in any case) and every argument not starting with "-" reach it as given; any other
// argument starting with "-" is an unknown option.
struct CommandLine {
  enum class Request { run, help, version, unknown_option } request = Request::run;
  std::vector<const char*> argv;  // the program's name, then the arguments the program gets
  std::string unknown;            // the first unknown option
};
CommandLine read_command_line(int argc, const char* const* argv);

// The usage lines of --help, also after an unknown option.
std::string usage_text();

// What --help prints.
std::string help_text();

// The command line: the arguments after the program's name in Shift-JIS, joined by single
// blanks. Each argument stays one word: its own blanks are codes that DOS turns back into
// blanks (see pc::HostNames).
pc::Bytes join_arguments(pc::HostNames& names, int argc, const char* const* argv);

}  // namespace desktop
