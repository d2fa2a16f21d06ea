// Command-line options: GNU style (--name VALUE, --name=VALUE, -x VALUE, -xVALUE, -- ends the
// options), checked against the options a command takes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "result/result.h"

namespace fonttool {

struct OptionSpec {
  const char* name;   // long name without the dashes
  char letter;        // short name, or 0
  const char* value;  // the value's name in the help, or nullptr for a flag
  const char* help;
};

struct Args {
  std::map<std::string, std::string> options;  // by long name; flags hold ""
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> given;  // every option in order, repeats too

  bool has(const std::string& name) const { return options.count(name) != 0; }
  std::string get(const std::string& name, const std::string& otherwise = {}) const;
  // Every value of an option that may be given more than once, in order.
  std::vector<std::string> all(const std::string& name) const;
};

enum class ArgsError : uint8_t {
  unknown_option,
  takes_no_value,  // --flag=VALUE
  needs_value,     // an option that takes a value, last
};

// Parses `words` (the command's own words, after its name).
result::Result<Args, ArgsError> parse_args(const std::vector<std::string>& words,
                                           const std::vector<OptionSpec>& specs);

// The options' lines for a help text.
std::string options_help(const std::vector<OptionSpec>& specs);

}  // namespace fonttool
