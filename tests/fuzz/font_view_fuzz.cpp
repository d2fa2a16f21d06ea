// libFuzzer target, the fast one: an arbitrary file opened as the font (in memory), its
// table's first page and last page drawn, and the information screen shown.
#include "fuzz_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kdjfuzz::run_on(data, size,
                  {
                      {"\t"},
                      {" "},  // information screen, closed by a key
                      {"\x11"},
                      {"C"},  // Ctrl-Q C: the last character, on the last page
                      {"\x1B"},
                      {"y"},  // leave the program
                  });
  return 0;
}
