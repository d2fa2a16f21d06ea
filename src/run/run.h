// The program's entry: runs one program on an emulated PC and returns its exit code.
#pragma once

#include "pc/pc.h"

namespace kdj {

struct Program;

// command_line: the Shift-JIS text after the program's name. Returns 0 on every ending
// of the program itself; a host's PowerOff passes through.
int run_program(pc::Pc& machine, const pc::Bytes& command_line);

// The same; `running` points at the program's state while it runs (null before and after),
// for a front-end that reads it between the program's keyboard reads.
int run_program_watched(pc::Pc& machine, const pc::Bytes& command_line, const Program*& running);

}  // namespace kdj
