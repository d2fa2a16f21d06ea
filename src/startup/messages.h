// The numbered message table, the usage text, the error beep, the cursor shape and
// file attributes: the small services of start-up and exit.
#pragma once

#include "program/program.h"

namespace kdj {

extern const char kErrorBeep[];  // "L64T142O4C<A"

// Writes message `number` of the table to standard output through DOS character output.
void show_message(Program& p, int16_t number);
// The message table's text of entry `number` (CR LF endings), for tests.
Bytes message_text(int16_t number);
void set_cursor_shape(Program& p, int16_t start_line, int16_t end_line);
// DOS find-first with mask 16h: the attribute byte, or -1 when nothing is found.
int16_t file_attributes(Program& p, const Bytes& path);
void error_beep(Program& p);

}  // namespace kdj
