#include "desktop/settings.h"

#include <cstdlib>
#include <string_view>

#include "codes/ascii.h"
#include "host/video_modes.h"

namespace desktop {

bool read_settings(const Getenv& getenv, Settings& settings, std::string& error) {
  if (const char* fonts = getenv("KDJ_FONTS")) settings.fonts = fonts;
  if (const char* scale = getenv("KDJ_SCALE"); scale && *scale) {
    char* end = nullptr;
    long v = std::strtol(scale, &end, 10);
    if (*end != '\0' || v < 1 || v > 16) {
      error = "KDJ_SCALE must be a whole number from 1 to 16";
      return false;
    }
    settings.scale = static_cast<int>(v);
  }
  if (const char* modes = getenv("KDJ_MODES"); modes && *modes) {
    std::vector<uint8_t> list;
    if (!host::parse_modes(modes, list)) {
      error = "KDJ_MODES must be hexadecimal modes separated by commas, or none";
      return false;
    }
    settings.modes = list;
  }
  if (const char* entry = getenv("KDJ_ENTRY_MODE"); entry && *entry) {
    uint8_t mode;
    if (!host::parse_hex_byte(entry, mode)) {
      error = "KDJ_ENTRY_MODE must be a hexadecimal mode";
      return false;
    }
    settings.entry_mode = mode;
  }
  return true;
}

bool no_display(const Getenv& getenv, const Settings& settings) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = getenv(name);
    if (value && *value) return false;
  }
  return !(settings.modes && settings.modes->empty());
}

namespace {

// The editor's own options in their "-" form.
bool editor_option(std::string_view arg) {
  return (arg.size() > 4 && codes::equal_ignoring_case(arg.substr(0, 4), "-VM=")) ||
         codes::equal_ignoring_case(arg, "-BIG") || codes::equal_ignoring_case(arg, "-UNI") ||
         codes::equal_ignoring_case(arg, "-SJIS");
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine c;
  c.argv.push_back(argc > 0 ? argv[0] : "kdj");
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      if (c.request == CommandLine::Request::run) c.request = CommandLine::Request::help;
    } else if (options && arg == "--version") {
      if (c.request == CommandLine::Request::run) c.request = CommandLine::Request::version;
    } else if (options && !arg.empty() && arg[0] == '-' && !editor_option(arg)) {
      if (c.request != CommandLine::Request::unknown_option) c.unknown = arg;
      c.request = CommandLine::Request::unknown_option;
    } else {
      c.argv.push_back(argv[i]);
    }
  }
  return c;
}

std::string usage_text() {
  return "Usage: kdj FONT [/VM=xx] [/BIG] [/UNI | /SJIS]\n"
         "       kdj [--help | --version]\n";
}

std::string help_text() {
  return usage_text() +
         "Edits the FONTX2 bitmap font FONT in a window, as on a Japanese DOS PC with a\n"
         "640 x 400 screen. The editor's screens are in Japanese: man kdj, and the key\n"
         "guide keys.md (docs/keys.md; installed with the documents), give its keys in\n"
         "English.\n"
         "\n"
         "Arguments:\n"
         "  FONT        the font file: FONTX2 (single-byte, double-byte Shift-JIS or\n"
         "              Unicode, or 256 glyphs without header), glyphs of up to 24 x 24\n"
         "              dots (64 x 64 with /BIG)\n"
         "  /VM=xx, -VM=xx\n"
         "              use the video mode xx (hexadecimal) instead of trying 74, 40, 1006\n"
         "  /BIG, -BIG  open fonts of glyphs of up to 64 x 64 dots\n"
         "  /UNI, -UNI  read a double-byte font's codes as Unicode code points\n"
         "  /SJIS, -SJIS\n"
         "              read them as Shift-JIS codes (without either, a block table with\n"
         "              codes below 8100h that are not Shift-JIS is read as Unicode)\n"
         "Options:\n"
         "  -h, --help  show this help\n"
         "  --version   show the version\n"
         "  --          the arguments after it reach the editor as they are (a FONT whose\n"
         "              name begins with -); before it, any other argument beginning with -\n"
         "              is an unknown option\n"
         "\n"
         "Environment: KDJ_FONTS (font files of the font driver, separated by colons),\n"
         "KDJ_SCALE (the window's scale, 1 to 16), KDJ_MODES (the video BIOS's graphics\n"
         "modes, hexadecimal, comma-separated, or none), KDJ_ENTRY_MODE (the video mode at\n"
         "entry), KDJ_MESSAGE_LOG (a file the messages of a message box go to instead).\n"
         "\n"
         "After the editor's own start-up message, a line on standard error names the font\n"
         "and the reason; with standard error no terminal, a message box shows them too.\n"
         "\n"
         "Exit status: 0 the editor ended normally; 5 it showed its usage text; 6 it ended\n"
         "at start-up on a message (font not found, not FONTX2, too large, no display...);\n"
         "7 a file operation failed while it ran (the window stays on the final text\n"
         "screen until a key); 1 the window could not be opened, or there is no display; 2\n"
         "an unknown option or an invalid setting; 4 an internal failure; 128 + N ended by\n"
         "signal N.\n";
}

pc::Bytes join_arguments(pc::HostNames& names, int argc, const char* const* argv) {
  pc::Bytes line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += names.argument_to_dos(argv[i]);
  }
  return line;
}

}  // namespace desktop
