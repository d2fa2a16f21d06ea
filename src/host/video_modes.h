// The video modes a front-end is told of (KDJ_MODES and KDJ_ENTRY_MODE, kdj-replay's
// --modes, --entry-mode and --ime-mode), hexadecimal as the program names them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// One or two hexadecimal digits, nothing else.
bool parse_hex_byte(std::string_view text, uint8_t& value);

// Graphics modes: hexadecimal bytes separated by commas, or "none" for no graphics mode.
bool parse_modes(std::string_view text, std::vector<uint8_t>& modes);

}  // namespace host
