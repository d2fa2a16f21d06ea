// The program-wide error trap.
#pragma once

#include "program/program.h"

namespace kdj {

void install_error_trap(Program& p);
// Handles one run-time error: returns only for code 70 (resume), otherwise ends the program.
void error_trap(Program& p, int code);

}  // namespace kdj
