/*
 * Reads and writes the open font file by offset; a refused write does not return to the caller but
 * closes the files and ends the program by throwing ProgramEnd.
 */
#include "fontfile/font_bytes.h"

#include <algorithm>

#include "startup/messages.h"

namespace kdj {

void end_after_refused_write(Program& p) {
  p.pc.dos.abandon_all();
  p.font.handle = 0;
  set_cursor_shape(p, 6, 7);
  throw ProgramEnd{};
}

void write_font_bytes(Program& p, uint32_t offset, const Bytes& data, const Bytes& seen) {
  // Cleared first, since an error left from earlier would end the program below.
  p.last_error = 0;
  // Writes stay inside the file as loaded: its length never changes.
  const uint32_t length = p.font.file_length;
  if (offset < length && !data.empty()) {
    // With length 100 and offset 96, ten bytes are cut to 4.
    const uint32_t room = length - offset;
    const size_t n = std::min<size_t>(data.size(), room);
    Bytes over = seen.substr(0, n);
    over.resize(n, '\0');
    p.pc.runtime.write_over(p.font.handle, offset, data.substr(0, n), over);
  }
  if (p.last_error != 0) end_after_refused_write(p);
}

Bytes read_font_bytes(Program& p, uint32_t offset, uint32_t n) {
  return p.pc.runtime.read_at(p.font.handle, offset, n);
}

}  // namespace kdj
