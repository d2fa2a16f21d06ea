// The dot editor: its screen, its loop with the pen, and the mouse.
#pragma once

#include "program/program.h"

namespace kdj {

// Edits stored_pattern (copied into edit_pattern) until Close or Quit; returns with
// edit_pattern empty.
void run_dot_editor(Program& p);
uint16_t read_mouse(Program& p, int16_t& dx, int16_t& dy);

}  // namespace kdj
