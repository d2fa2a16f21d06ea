// The exit status a front-end reports for a run of the program. The program itself ends
// with exit code 0 in every case; the status tells its callers how it really ended.
#pragma once

#include "pc/pc.h"

namespace host {

constexpr int kExitUsageText = 5;      // the program showed its usage text (message 1)
constexpr int kExitStartFailure = 6;   // it ended at start-up on a numbered message (2 to 11)
constexpr int kExitRunFailure = 7;     // a run-time error ended it (its error trap)
constexpr int kExitProgramFailed = 4;  // it failed with an exception (host/run.h)

// The status of a run whose program returned `code`: a code of its own passes through, the
// ending decides for 0.
int exit_status(int code, const pc::Ending& ending);

}  // namespace host
