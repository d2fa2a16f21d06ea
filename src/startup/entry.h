// The program's entry: runs one program on an emulated PC and returns its exit code.
#pragma once

#include "pc/pc.h"

namespace kdj {

// command_line: the Shift-JIS text after the program's name. Returns 0 on every ending
// of the program itself; a host's PowerOff passes through.
int run_program(pc::Pc& machine, const pc::Bytes& command_line);

}  // namespace kdj
