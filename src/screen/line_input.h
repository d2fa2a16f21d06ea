// The line input field of the dialogs.
#pragma once

#include "program/program.h"

namespace kdj {

void input_line(Program& p, Bytes& text, Bytes& key, int16_t row, int16_t column);
void edit_line(Program& p, Bytes& text, const Bytes& key);
int16_t starts_with_lead_byte(const Bytes& s);
void set_highlight_index(Program& p, int16_t value);
int16_t get_highlight_index(Program& p);
int16_t get_insert_mode(Program& p);

}  // namespace kdj
