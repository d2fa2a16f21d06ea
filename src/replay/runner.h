// The headless runner: runs a program on the emulated PC, fed by a script, with no window.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/exit_status.h"
#include "pc/pc.h"
#include "replay/options.h"

namespace replay {

// The program the runner starts: the machine and the Shift-JIS command line; returns the
// exit code. kdj::run_program in the real runner.
using Program = std::function<int(pc::Pc&, const pc::Bytes&)>;

// Exit statuses of the runner besides those of the program's ending (host/exit_status.h).
constexpr int kExitUsage = 2;     // a bad option or an unreadable script line
constexpr int kExitPowerOff = 3;  // the script ran out while the program read the keyboard
// The program threw (host/run.h), or a shot or dump could not be written.
constexpr int kExitFailure = host::kExitProgramFailed;

// Runs `program` with the options' machine, fed by the script read from `script`. The
// program's standard output goes to `out`, its console to `err`, and so do the runner's own
// messages.
int run(const Options& options, std::istream& script, const Program& program, std::ostream& out,
        std::ostream& err);

// The whole runner: arguments, KDJ_FONTS from the environment, the script from its file or
// from `in`.
int replay_main(const std::vector<std::string>& args, const Program& program, std::istream& in,
                std::ostream& out, std::ostream& err);

// Screen images of a rendered screen (640 x 400 values, nonzero lit), written as
// replace_file does. False on failure.
bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& pixels);
bool write_pbm(const std::filesystem::path& path, const std::vector<uint8_t>& pixels);
// Puts `bytes` at `path` as a new file, written beside it under a hidden name and renamed
// onto it: a link at the name is replaced, never written through. Anything at the name that
// is neither a regular file nor a link (a FIFO, a folder, a device) is left alone: false.
bool replace_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace replay
