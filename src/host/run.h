// A front-end's run of the program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/pc.h"

namespace host {

using Console = std::function<void(const std::string&)>;

// Runs `program` (the system on `machine`) and returns its exit code. An exception of its
// own (a std::exception: a fault of the program, never a front-end's pc::PowerOff) ends the
// run instead: every file is closed as at the program's end, the console is told
// "FRONT-END: the program failed: WHAT", and nothing is returned (kExitProgramFailed).
std::optional<int> run_reporting_failure(pc::Pc& machine, std::string_view front_end,
                                         const std::function<int()>& program,
                                         const Console& console);

}  // namespace host
