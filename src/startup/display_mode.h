// Display mode selection and check, and the input method's mode.
#pragma once

#include "program/program.h"

namespace kdj {

uint8_t get_video_mode(Program& p);
void set_video_mode(Program& p, uint16_t mode_word, int16_t flag);
int16_t check_graphics(Program& p);
// The selection sequence of start-up: returns false (after restoring the entry mode,
// closing the files and printing message 7) when no usable mode was found.
bool select_display_mode(Program& p);
// The "&H" reading of a hexadecimal number: digits up to the first other character.
uint16_t hex_value(const Bytes& text, size_t max_digits = 8);

}  // namespace kdj
