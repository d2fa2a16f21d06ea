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
// run instead: every file is closed, a new file not finished removed, the console is told
// "FRONT-END: the program failed: WHAT", and nothing is returned (kExitProgramFailed).
std::optional<int> run_reporting_failure(pc::Pc& machine, std::string_view front_end,
                                         const std::function<int()>& program,
                                         const Console& console);

// The line a front-end adds after a run whose write was refused because another program
// changed the file: "FRONT-END: FILE: changed by another program; the refused write is kept
// in KEPT\n", or "" when no write was kept.
std::string kept_write_note(const pc::Pc& machine, std::string_view front_end);

}  // namespace host
