// The keyboard services of the screen library: the keys typed and the shift keys held.
#pragma once

#include "program/program.h"

namespace kdj {

void flush_keyboard(Program& p);

// Keyboard reads: without waiting (empty when no key is pending), polling until a key
// arrives, and one waiting read (the second key of Esc, a trail byte).
Bytes read_key(Program& p);
Bytes poll_key(Program& p);
Bytes read_key_waiting(Program& p);

// The shift keys held, as the BIOS flags have them, kept in the screen's shift_state.
int16_t read_shift_flags(Program& p);
void set_shift_flags(Program& p, int16_t value);

}  // namespace kdj
