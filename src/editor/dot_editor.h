// The dot editor: its screen, its loop with the pen, and the mouse.
#pragma once

#include "program/program.h"

namespace kdj {

// The edit magnifier: its byte column and pixel row, and its cells of 8 x 8 dots up to 24 dots,
// which the mouse crosses in 8 mickeys (a larger glyph's cells are smaller, magnifier_cell in
// screen/glyph_ops.h, and crossed in as many mickeys as their pixels).
constexpr int16_t kMagnifierColumn = 10;
constexpr int16_t kMagnifierRow = 64;
constexpr int16_t kMagnifierCell = 8;

// Edits stored_pattern (copied into edit_pattern) until Close or Quit; returns with
// edit_pattern empty.
void run_dot_editor(Program& p);
uint16_t read_mouse(Program& p, int16_t& dx, int16_t& dy);

}  // namespace kdj
