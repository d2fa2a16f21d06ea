// Runs the real kdj-replay binary on a script and collects what it produced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kdjtest {

struct ReplayResult {
  int exit_code = -1;  // the runner's exit status; 128 + signal when it was killed
  std::string out, err, trace;
  std::filesystem::path dir;  // the work directory, also where shots and dumps go

  // NAME.bin written by `dump NAME`: 32768 bytes (empty when missing).
  std::vector<uint8_t> dump(const std::string& name) const;
  // NAME.pbm written by `shot NAME`: 640 * 400 values, 1 for a lit pixel (empty when missing).
  std::vector<uint8_t> pbm_pixels(const std::string& name) const;
  std::vector<std::string> trace_lines() const;
};

// Runs KDJ_REPLAY_BINARY in `dir` (created if missing; a fresh temporary directory when
// empty) with the script text, the options and the command line (one argument, UTF-8).
// The script and trace files live outside `dir`, so `dir` holds only what the program and
// the script's shots and dumps wrote. The environment (KDJ_FONTS) is inherited, with the
// NAME=VALUE entries of `environment` set over it.
ReplayResult run_replay(const std::string& script, const std::string& command_line,
                        const std::vector<std::string>& options = {},
                        std::filesystem::path dir = {},
                        const std::vector<std::string>& environment = {});

// A fresh, unique, empty directory under the system's temporary directory. It is removed,
// with all it holds, when the test program ends, also after a failed test.
std::filesystem::path temp_dir();

std::string read_file(const std::filesystem::path& path);  // empty when missing
void write_file(const std::filesystem::path& path, const std::string& bytes);

// The sample font made at build time (build dir/SAMPLE16.FNT).
std::filesystem::path sample_font();

// Lines of a text, split at LF (a final LF ends the last line, it starts no new one).
std::vector<std::string> split_lines(const std::string& text);

}  // namespace kdjtest
