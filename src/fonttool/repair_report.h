// What `kdj-font repair` says of a repair that wrote a file, apart from the command: the web
// page's Repair says the same.
#pragma once

#include <string>

#include "fontx/repair.h"

namespace fonttool {

// A line for each change, "NAME: CHANGE", and "NAME: wrote OUTPUT (N glyphs in M blocks)".
std::string repair_report(const std::string& name, const fontx::Repaired& repaired,
                          const std::string& output);

}  // namespace fonttool
