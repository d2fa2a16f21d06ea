// libFuzzer target: an arbitrary file opened as the font, browsed on page 0 and on the last
// page, shown in the information screen, edited, and rebuilt from its own code space through
// the code map. The files are held in memory.
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kdjfuzz::ext;
  kdjfuzz::run_on(data, size,
                  {
                      {"\t"},
                      {" "},  // information screen, closed by a key
                      {"\x11"},
                      {"C"},  // Ctrl-Q C: the last character
                      {"\r"},
                      {" "},  // the dot editor, a dot flipped
                      {"\x1B"},
                      {"C"},
                      {"y"},  // closed and saved
                      {"\x11"},
                      {"\x10"},  // Ctrl-Q Ctrl-P: the code map
                      {" "},
                      {ext(0x4B)},  // toggle a code and back: changed
                      {" "},
                      {"\r", pc::kLeftShift},  // Shift+Enter: rebuild
                      {"\x1B"},
                      {"y"},  // leave the program
                  });
  return 0;
}
