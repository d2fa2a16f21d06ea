// The dot editor's seven commands and the glyph write-back.
#pragma once

#include "editor/history.h"
#include "program/program.h"

namespace kdj {

enum class CommandResult { stay, reenter, leave };

// Runs the command of `letter` (C S I V L U Q in either case); any other key does nothing. A
// Save to another slot starts the history of the glyph edited there.
CommandResult run_command(Program& p, EditHistory& history, const Bytes& letter);
void write_back_glyph(Program& p);

}  // namespace kdj
