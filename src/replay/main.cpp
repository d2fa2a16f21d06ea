// kdj-replay: runs the program headless, fed by a script (see docs/replay.md).
#include <iostream>

#include "host/descriptors.h"
#include "host/signals.h"
#include "host/startup_report.h"
#include "replay/runner.h"
#include "run/run.h"

int main(int argc, char** argv) {
  host::keep_standard_descriptors();
  host::install_signal_handlers();
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  // After the program's own texts, the line that names the font and the reason.
  const replay::Program program = [](pc::Pc& machine, const pc::Bytes& command_line) {
    const int code = kdj::run_program(machine, command_line);
    std::cout << std::flush;
    std::cerr << host::startup_report("kdj-replay", machine.names, command_line, machine.ending)
              << std::flush;
    return code;
  };
  return replay::replay_main(args, program, std::cin, std::cout, std::cerr);
}
