// The writers' contract on the open font file, and its reads.
#pragma once

#include "program/program.h"

namespace kdj {

// Closes all files, shows the cursor (lines 6 to 7) and ends the program.
[[noreturn]] void end_after_refused_write(Program& p);

// The writers' contract for the open font file: last_error = 0, write `data` at the 0-based
// offset (never beyond the file's end: the part past it is not written), then end the
// program if the write was refused. `seen` (as long as data) is what the program read of
// the bytes the write goes over: where the disk holds other bytes there now, another
// program wrote them, and the write is refused so that its work is not written over.
void write_font_bytes(Program& p, uint32_t offset, const Bytes& data, const Bytes& seen);
// Reads n bytes of the font file at the 0-based offset (missing bytes read as 0).
Bytes read_font_bytes(Program& p, uint32_t offset, uint32_t n);

}  // namespace kdj
