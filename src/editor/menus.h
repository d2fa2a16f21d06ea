// The editor's F1 and F2 menus, the menu table and the selection bookkeeping.
#pragma once

#include "program/program.h"

namespace kdj {

// Fills menu_labels and menu_descriptions 1 to 15 from the menu table.
void read_menu_table(Program& p);
Bytes editor_menu(Program& p);
void remember_selection(Program& p);
void swap_selection(Program& p);

}  // namespace kdj
