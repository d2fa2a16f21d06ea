// Writes the fonts of tools/bench.sh's kdj-replay runs into a folder: the same fonts as the
// in-process benchmarks' (tests/bench/bench_fonts.h).
//
//   kdj-bench-fonts OUTPUT-DIR
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "bench/bench_fonts.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIR\n", argv[0]);
    return 2;
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  kdjbench::write_program_fonts(argv[1]);
  return 0;
}
