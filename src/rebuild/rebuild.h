// The font file rebuild from the edited code space.
#pragma once

#include <utility>
#include <vector>

#include "program/program.h"

namespace kdj {

// After the code map closed with `closing_key`: with Shift held and Enter, a new file from the
// marks; Enter alone keeps the marks; any other key drops them.
void rebuild_font(Program& p, const Bytes& closing_key);
// The new file's path for a rebuild of `path`.
Bytes rebuilt_file_name(const Bytes& path);
// The marked runs of the code bitmap, in code order (any number; the file holds 255).
std::vector<std::pair<uint16_t, uint16_t>> derive_blocks(const std::vector<uint16_t>& bitmap);

}  // namespace kdj
