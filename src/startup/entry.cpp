// Placeholder entry until start-up lands.
#include "startup/entry.h"

namespace kdj {

int run_program(pc::Pc& machine, const pc::Bytes&) {
  machine.trace.line("exit 0");
  return 0;
}

}  // namespace kdj
