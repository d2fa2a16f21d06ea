#include "host/video_modes.h"

namespace host {

bool parse_hex_byte(std::string_view text, uint8_t& value) {
  if (text.empty() || text.size() > 2) return false;
  unsigned v = 0;
  for (char c : text) {
    const int d = (c >= '0' && c <= '9')   ? c - '0'
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                           : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
  }
  value = static_cast<uint8_t>(v);
  return true;
}

bool parse_modes(std::string_view text, std::vector<uint8_t>& modes) {
  modes.clear();
  if (text == "none") return true;
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    uint8_t mode;
    if (!parse_hex_byte(text.substr(start, comma - start), mode)) return false;
    modes.push_back(mode);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace host
