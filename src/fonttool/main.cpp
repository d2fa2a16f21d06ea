// kdj-font: the FONTX2 companion tool.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "fonttool/tool.h"

int main(int argc, char** argv) {
  // A write past the file size limit fails with EFBIG instead of ending the program, so the
  // temporary file is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  fonttool::clean_up_on_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = fonttool::run(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
