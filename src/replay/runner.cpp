/*
 * Replays a script against a program on the emulated PC. replay_main turns the arguments into
 * options and picks the script's stream; run reads the whole script, builds the machine, hooks its
 * outputs and calls the program. From there the program drives: when its keyboard is found empty,
 * Host executes further commands, so the script advances only inside the program's own reads.
 * Power-off, a signal and a failed write travel as exceptions, which run turns into exit statuses.
 */
#include "replay/runner.h"

#include <cstdlib>
#include <fstream>
#include <iostream>

#include "host/exit_status.h"
#include "host/run.h"
#include "host/signals.h"
#include "replay/script.h"

namespace replay {

namespace {

// A shot or dump that could not be written: ends the run like a power-off, with a message.
struct WriteFailure {
  std::string message;
};

// A signal asked the run to end: the program stops at its next keyboard read or file service.
struct Interrupted {};

void stop_on_signal() {
  if (host::pending_signal() != 0) throw Interrupted{};
}

// Feeds the program from the script whenever it finds the keyboard buffer empty.
class Host {
 public:
  Host(pc::Pc& machine, std::vector<Command> commands, std::filesystem::path shots)
      : machine_(machine), commands_(std::move(commands)), shots_(std::move(shots)) {
    // The hook captures this, so the Host must stay at its address for as long as the machine can
    // read the keyboard.
    machine_.keyboard.on_empty = [this](bool) { feed(); };
  }
  bool powered_off() const { return powered_off_; }

 private:
  // Returning with the buffer still empty leaves that read without a key. With "wait 3", the read
  // that meets the command takes waits_ from 3 to 2, the next two take it to 0, and the fourth
  // goes on with the script.
  void feed() {
    stop_on_signal();
    if (powered_off_) throw pc::PowerOff{};
    if (waits_ > 0) {
      --waits_;
      return;
    }
    while (next_ < commands_.size()) {
      execute(commands_[next_++]);
      // Commands that queue no key, such as hold or shot, run on in the same read; the first that
      // queues one ends it.
      if (!machine_.keyboard.empty()) return;
      if (waits_ > 0) {
        --waits_;
        return;
      }
    }
    // Set before the throw, so run can tell a power-off that the program caught, and a later read
    // throws again.
    powered_off_ = true;
    throw pc::PowerOff{};
  }

  void execute(const Command& c) {
    auto& kb = machine_.keyboard;
    switch (c.op) {
      case Op::keys:
        for (const auto& k : c.keys) kb.push(k.key, k.shift);
        break;
      case Op::hold:
        // Flags are merged, so holding ctrl after shift keeps both down until each is released.
        kb.set_held(kb.held() | c.flags);
        break;
      case Op::release:
        kb.set_held(kb.held() & ~c.flags);
        break;
      case Op::mouse_move:
        machine_.mouse.move(c.dx, c.dy);
        break;
      case Op::mouse_button:
        machine_.mouse.set_left(c.down);
        break;
      case Op::wait:
        // Nothing is lost by overwriting: feed executes commands only once waits_ is back at 0.
        waits_ = c.count;
        break;
      case Op::ticks:
        machine_.timer.advance(c.count);
        break;
      case Op::shot: {
        std::vector<uint8_t> pixels;
        machine_.video.render(pixels);
        if (!write_png(file(c, ".png"), pixels) || !write_pbm(file(c, ".pbm"), pixels)) {
          throw WriteFailure{"line " + std::to_string(c.line) + ": cannot write shot " + c.name};
        }
        break;
      }
      case Op::dump: {
        // Built with an explicit length, so zero bytes in video memory do not cut the dump short.
        const std::string memory(reinterpret_cast<const char*>(machine_.video.memory.data()),
                                 machine_.video.memory.size());
        if (!replace_file(file(c, ".bin"), memory)) {
          throw WriteFailure{"line " + std::to_string(c.line) + ": cannot write dump " + c.name};
        }
        break;
      }
    }
  }

  std::filesystem::path file(const Command& c, const char* extension) const {
    // The extension is appended, not substituted: "a.b" becomes "a.b.png". The script parser
    // refuses a slash in the name, since an absolute path here would replace shots_.
    return shots_ / (c.name + extension);
  }

  pc::Pc& machine_;
  std::vector<Command> commands_;
  std::filesystem::path shots_;
  size_t next_ = 0;
  uint32_t waits_ = 0;
  bool powered_off_ = false;
};

}  // namespace

int run(const Options& options, std::istream& script, const Program& program, std::ostream& out,
        std::ostream& err) {
  // Comes before the trace or the shots folder is touched, so a bad script line leaves nothing on
  // disk.
  Script parsed = read_script(script);
  if (!parsed) {
    err << "kdj-replay: script line " << parsed.error().kind.line << ": " << parsed.message()
        << '\n'
        << std::flush;
    return kExitUsage;
  }

  // Declared before the machine, whose trace sink writes to it, so it is destroyed later.
  std::ofstream trace_file;
  if (options.trace) {
    // As --shots does, the trace's folder is made when missing.
    std::error_code made;
    if (options.trace->has_parent_path())
      std::filesystem::create_directories(options.trace->parent_path(), made);
    // A folder that could not be made shows up here as a failed open.
    trace_file.open(*options.trace, std::ios::trunc);
    if (!trace_file) {
      err << "kdj-replay: cannot write the trace " << options.trace->string() << '\n';
      return kExitUsage;
    }
  }
  std::error_code ec;
  // The result is not checked, so a script without shots or dumps runs even if the folder cannot
  // be made.
  std::filesystem::create_directories(options.shots, ec);

  pc::Pc machine(options.config);
  // Set by the sink when the machine traces its own exit line, so that a second one is not added
  // below.
  bool exit_traced = false;
  if (options.trace) {
    machine.trace.sink = [&](const std::string& line) {
      if (line.compare(0, 5, "exit ") == 0) exit_traced = true;
      trace_file << line << '\n' << std::flush;
    };
  }
  // Both streams are flushed at once, so they interleave as the program wrote them.
  machine.dos.on_stdout = [&](const std::string& text) { out << text << std::flush; };
  machine.dos.on_console = [&](const std::string& text) { err << text << std::flush; };
  machine.dos.on_file_service = stop_on_signal;

  Host host(machine, std::move(parsed).value(), options.shots);
  int status;
  try {
    const std::optional<int> code = host::run_reporting_failure(
        machine, "kdj-replay",
        [&] { return program(machine, machine.names.command_line_to_dos(options.command_line)); },
        [&](const std::string& text) { err << text; });
    // Tested first, so a program that catches the power-off and then fails still counts as failed.
    if (!code) {
      status = kExitFailure;
    } else if (host.powered_off()) {
      // The program caught the power-off and went on: it still ends here.
      machine.trace.line("power-off");
      machine.dos.close_all();
      status = kExitPowerOff;
    } else {
      status = host::exit_status(*code, machine.ending);
      if (!exit_traced)
        machine.trace.line("exit " + pc::Trace::hex(static_cast<unsigned>(*code), 1));
    }
  } catch (const pc::PowerOff&) {
    machine.trace.line("power-off");
    machine.dos.close_all();
    status = kExitPowerOff;
  } catch (const Interrupted&) {
    // The file being created goes; the others are closed as they are.
    machine.dos.abandon_all();
    // Follows the shell's convention: SIGINT, signal 2, gives 130.
    status = 128 + host::pending_signal();
  } catch (const WriteFailure& f) {
    machine.dos.close_all();
    err << "kdj-replay: " << f.message << '\n';
    status = kExitFailure;
  }
  err << host::kept_write_note(machine, "kdj-replay");
  out << std::flush;
  err << std::flush;
  return status;
}

int replay_main(const std::vector<std::string>& args, const Program& program, std::istream& in,
                std::ostream& out, std::ostream& err) {
  Options options;
  std::string error;
  if (!parse_options(args, options, error)) {
    err << "kdj-replay: " << error << '\n' << usage();
    return kExitUsage;
  }
  if (options.help) {
    out << help();
    return 0;
  }
  if (options.version) {
    out << "kdj-replay " KDJ_VERSION "\n";
    return 0;
  }
  // Replaces whatever fonts path the options hold; a variable set to nothing still counts as set.
  if (const char* fonts = std::getenv("KDJ_FONTS")) options.config.fonts = fonts;

  int status;
  if (options.script && *options.script != "-") {
    // A regular file or a FIFO; a folder or a device is no script.
    std::error_code ec;
    const auto type = std::filesystem::status(*options.script, ec).type();
    std::ifstream f;
    // For other types the stream stays closed, so one is_open test covers both a refused type and
    // a failed open.
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::fifo)
      f.open(*options.script, std::ios::binary);
    if (!f.is_open()) {
      err << "kdj-replay: cannot read the script " << options.script->string()
          << (ec || type == std::filesystem::file_type::regular ||
                      type == std::filesystem::file_type::fifo
                  ? ""
                  : ": not a regular file or FIFO")
          << '\n';
      return kExitUsage;
    }
    status = run(options, f, program, out, err);
  } else {
    status = run(options, in, program, out, err);
  }
  // Runs after run has destroyed the machine and closed the trace, since a process ended by a
  // signal runs no destructors.
  host::end_by_pending_signal();
  return status;
}

}  // namespace replay
