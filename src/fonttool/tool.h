// kdj-font: check, repair, export and make FONTX2 files. The commands are rows of one table
// (commands.cpp); each takes its options and files, writes reports to `out` and messages to
// `err` ("kdj-font: FILE: what is wrong"), and returns the exit status. A new command is a
// function in a file of its own, declared below, and one row of the table.
#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codes/single_byte.h"
#include "fonttool/args.h"
#include "fonttool/files.h"
#include "fontx/reader.h"

namespace fonttool {

enum Exit : int { kSuccess = 0, kWarnings = 1, kFailure = 2 };

struct Context {
  std::ostream& out;   // reports and summaries; a null stream with --quiet
  std::ostream& err;   // errors and warnings
  std::ostream& data;  // standard output itself, for -o -
  bool quiet = false;  // --quiet: no summaries, also none on `err`
  // "kdj-font: FILE: what" on `err`, the file's name shown as shown_name does.
  void complain(const std::string& file, const std::string& what) const;
};

// A file's name for a terminal: control characters (C0, DEL, C1) as \xNN, the rest as it is.
std::string shown_name(const std::string& path);

struct Command {
  const char* name;
  const char* synopsis;  // after "kdj-font "
  const char* summary;   // one line for the command list
  const char* details;   // the rest of the command's help
  std::vector<OptionSpec> options;
  int (*run)(const Args& args, Context& context);
  bool needs_files = true;  // false: a command that makes its output from options alone
};

const std::vector<Command>& commands();

// "kdj-font: COMMAND: WHAT" on `err`, then the command's usage and where its help is;
// returns kFailure.
int usage_error(const std::string& command, const std::string& what, const Context& context);

// Runs kdj-font with its arguments (without the program's name).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// An input font, opened and checked; nullopt (after complaining) when it cannot be opened.
struct Input {
  std::string path;
  std::unique_ptr<InputFile> source;
  fontx::Reading reading;
};
std::optional<Input> open_font(const std::string& path, const Context& context);

// Writes `bytes` to `path` as `write_output` does, or to standard output for "-" and
// /dev/stdout; complains about `path` and returns false on failure.
bool write_file(const std::string& path, const std::string& bytes, bool force,
                const Context& context);
// Whether an output name means standard output.
bool is_standard_output(const std::string& path);
// The output's name in reports: "standard output" for "-".
std::string output_name(const std::string& path);

// A code in hexadecimal: 4 digits, more for a code point past FFFFh.
std::string hex4(uint32_t code);

// The first 8 codes of a list for a message, each after `prefix`: "8140, 8141, ...".
template <typename Code>
std::string code_list(const std::vector<Code>& codes, const char* prefix = "") {
  std::string list;
  for (size_t i = 0; i < codes.size() && i < 8; ++i)
    list += (i ? ", " : "") + (prefix + hex4(codes[i]));
  if (codes.size() > 8) list += ", ...";
  return list;
}

// The charset --charset names (nullopt in `charset` without it); false after complaining.
bool requested_charset(const Args& args, const char* command, const Context& context,
                       std::optional<codes::Charset>& charset);

// The commands.
int check_command(const Args& args, Context& context);
int info_command(const Args& args, Context& context);
int repair_command(const Args& args, Context& context);
int export_command(const Args& args, Context& context);
int new_command(const Args& args, Context& context);
int convert_command(const Args& args, Context& context);
int render_command(const Args& args, Context& context);
int diff_command(const Args& args, Context& context);

}  // namespace fonttool
