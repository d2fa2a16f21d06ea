#include "desktop/settings.h"

#include <cstdlib>

namespace desktop {

namespace {

bool parse_hex_byte(const std::string& text, uint8_t& value) {
  if (text.empty() || text.size() > 2) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str(), &end, 16);
  if (*end != '\0') return false;
  value = static_cast<uint8_t>(v);
  return true;
}

bool parse_modes(const std::string& text, std::vector<uint8_t>& modes) {
  modes.clear();
  if (text == "none") return true;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    uint8_t mode;
    if (!parse_hex_byte(text.substr(start, comma - start), mode)) return false;
    modes.push_back(mode);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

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
    if (!parse_modes(modes, list)) {
      error = "KDJ_MODES must be hexadecimal modes separated by commas, or none";
      return false;
    }
    settings.modes = list;
  }
  if (const char* entry = getenv("KDJ_ENTRY_MODE"); entry && *entry) {
    uint8_t mode;
    if (!parse_hex_byte(entry, mode)) {
      error = "KDJ_ENTRY_MODE must be a hexadecimal mode";
      return false;
    }
    settings.entry_mode = mode;
  }
  return true;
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
