// The runner's command line: its options and the program's command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace replay {

struct Options {
  std::optional<std::filesystem::path> script;  // unset: standard input
  std::filesystem::path shots = ".";
  std::optional<std::filesystem::path> trace;
  pc::PcConfig config;
  std::string command_line;  // UTF-8, as given
  bool help = false;
  bool version = false;
};

// Parses the arguments after the runner's name, in order, up to the first fault. False with
// a message on a bad option.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);
std::string usage();
std::string help();  // the usage and every option, as --help prints it

}  // namespace replay
