#include "support/font_check.h"

#include <sys/wait.h>

#include <cstdio>

namespace kdjtest {

int kdj_font_check(const std::filesystem::path& file, std::string& report) {
  const std::string command =
      std::string(KDJ_BINARY_DIR) + "/kdj-font check '" + file.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) report.append(buffer, n);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kdjtest
