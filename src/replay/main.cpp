// kdj-replay: runs the program headless, fed by a script (see docs/replay.md).
#include <iostream>

#include "host/descriptors.h"
#include "host/signals.h"
#include "replay/runner.h"
#include "startup/entry.h"

int main(int argc, char** argv) {
  host::keep_standard_descriptors();
  host::install_signal_handlers();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return replay::replay_main(args, kdj::run_program, std::cin, std::cout, std::cerr);
}
