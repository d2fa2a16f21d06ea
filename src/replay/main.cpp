// kdj-replay: runs the program headless, fed by a script (see docs/replay.md).
#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "replay/runner.h"
#include "startup/entry.h"

int main(int argc, char** argv) {
  // Standard input, output and error stay taken (on /dev/null when closed), so that no file
  // the run opens is ever one of them.
  int fd;
  while ((fd = open("/dev/null", O_RDWR)) >= 0 && fd <= 2) {
  }
  if (fd > 2) close(fd);
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
  return replay::replay_main(args, kdj::run_program, std::cin, std::cout, std::cerr);
}
