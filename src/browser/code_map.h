// The code map (Ctrl-Q Ctrl-P) and the jump screen (F3, Ctrl-Q G).
#pragma once

#include "program/program.h"

namespace kdj {

void build_code_bitmap(Program& p);
Bytes map_cell_text(Program& p, uint16_t code);
void run_code_map(Program& p);
// Returns after moving current_selection to the target, or leaving it; `cancelled` tells
// whether the screen was left with Esc (the table then draws without reloading).
void run_jump_screen(Program& p, bool& cancelled);

}  // namespace kdj
