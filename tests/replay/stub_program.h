// A small program for the runner's tests: it reads the keyboard, records what every read
// saw, and shows each key on the screen as a row of video memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "replay/runner.h"

namespace kdjtest {

struct StubRead {
  pc::Bytes key;  // empty: the read found no key
  bool waiting = false;
  uint8_t shift_before = 0;  // shift flags just before the read
  uint8_t shift = 0;         // shift flags right after the read
  uint32_t ticks = 0;
  int16_t dx = 0, dy = 0;  // mouse motion since the last read
  uint16_t buttons = 0;
};

// Key commands of the stub (every other key is only shown and recorded):
//   q  end with exit code 0          x  end with exit code 7
//   w  the next read is a waiting one
//   6  set mode 6                   b  play the error beep
//   f  create file_path and write "abc" (left open)
//   o  write "out" to standard output, c  write "con" to the console
//   t  write "exit 0" to the trace itself, then end with 0
//   !  catch the power-off of the next read and end with 0 (a misbehaving program)
// At start it sets mode 74h and writes its command line to standard output.
// Key n (counting keys only) is drawn on pixel row n: its bytes from column 0, the shift
// flags in column 8.
struct Stub {
  pc::Bytes file_path = "F.TXT";
  bool read_font = false;  // read the 8 x 16 glyph of "A" from the font driver at start
  pc::Bytes font_glyph;

  std::vector<StubRead> reads;
  pc::Bytes command_line;
  uint8_t entry_mode = 0;
  uint16_t mouse_reset = 0;
  bool ime_present = false;
  uint8_t ime_mode = 0;
  int create_error = -1;

  std::vector<pc::Bytes> keys() const;  // the keys read, in order
  replay::Program program();
  int run(pc::Pc& machine, const pc::Bytes& command_line);
};

}  // namespace kdjtest
