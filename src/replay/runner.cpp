#include "replay/runner.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/exit_status.h"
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

bool hex_byte(const std::string& s, uint8_t& value) {
  if (s.empty() || s.size() > 2) return false;
  unsigned v = 0;
  for (char c : s) {
    int d = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    if (d < 0) return false;
    v = v * 16 + d;
  }
  value = static_cast<uint8_t>(v);
  return true;
}

bool parse_modes(const std::string& list, std::vector<uint8_t>& modes) {
  modes.clear();
  if (list == "none") return true;
  std::string item;
  std::istringstream in(list);
  while (std::getline(in, item, ',')) {
    uint8_t m;
    if (!hex_byte(item, m)) return false;
    modes.push_back(m);
  }
  return !modes.empty() && list.back() != ',';
}

// Feeds the program from the script whenever it finds the keyboard buffer empty.
class Host {
 public:
  Host(pc::Pc& machine, std::vector<Command> commands, std::filesystem::path shots)
      : machine_(machine), commands_(std::move(commands)), shots_(std::move(shots)) {
    machine_.keyboard.on_empty = [this](bool) { feed(); };
  }
  bool powered_off() const { return powered_off_; }

 private:
  void feed() {
    stop_on_signal();
    if (powered_off_) throw pc::PowerOff{};
    if (waits_ > 0) {
      --waits_;
      return;
    }
    while (next_ < commands_.size()) {
      execute(commands_[next_++]);
      if (!machine_.keyboard.empty()) return;
      if (waits_ > 0) {
        --waits_;
        return;
      }
    }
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
        std::ofstream f(file(c, ".bin"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(machine_.video.memory.data()),
                static_cast<std::streamsize>(machine_.video.memory.size()));
        f.close();
        if (!f) {
          throw WriteFailure{"line " + std::to_string(c.line) + ": cannot write dump " + c.name};
        }
        break;
      }
    }
  }

  std::filesystem::path file(const Command& c, const char* extension) const {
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

std::string usage() {
  return "usage: kdj-replay [--script FILE] [--trace FILE] [--shots DIR] [--modes LIST|none]\n"
         "                  [--entry-mode HEX] [--no-mouse] [--no-ime] [--ime-mode HEX]\n"
         "                  [--fail CODE] [--] [COMMAND-LINE]\n";
}

std::string help() {
  return usage() +
         "Runs the kdj editor headless on COMMAND-LINE (the text after the program's name,\n"
         "one argument, UTF-8), fed by a script of keys; writes screenshots and a trace.\n"
         "\n"
         "Options:\n"
         "  --script FILE     the script (default, or -: standard input)\n"
         "  --shots DIR       where shot and dump write (default: the current folder;\n"
         "                    created if missing)\n"
         "  --trace FILE      write the event trace to FILE (its folder is created)\n"
         "  --modes LIST      graphics modes the video BIOS supports, hexadecimal,\n"
         "                    comma-separated, or none (default 74,40,6)\n"
         "  --entry-mode HEX  the video mode found at entry (default 3)\n"
         "  --no-mouse        no mouse driver\n"
         "  --no-ime          no input method (no MS$KANJI device)\n"
         "  --ime-mode HEX    the input method's mode byte at start (default 00)\n"
         "  --fail CODE       every create of and write to a file fails with run-time\n"
         "                    error CODE (decimal: 70 write-protected, 61 disk full)\n"
         "  --help            show this help\n"
         "  --version         show the version\n"
         "  --                ends the options: a COMMAND-LINE may begin with -\n"
         "An option's value may also be given as --option=VALUE. KDJ_FONTS (font files\n"
         "separated by colons) selects the fonts of the font driver.\n"
         "\n"
         "Exit status: 0 the program ended normally; 5 it showed its usage text; 6 it\n"
         "ended at start-up on a message; 7 a run-time error ended it; 2 a bad option, an\n"
         "unreadable script or trace file, or a bad script line; 3 the script ran out\n"
         "while the program read the keyboard; 4 a shot or dump could not be written, or\n"
         "an internal failure. The script language: docs/replay.md, man kdj-replay.\n";
}

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  bool have_command_line = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--" || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (arg == "--") {
        if (i + 2 < args.size()) {
          error = "more than one command line after --";
          return false;
        }
        if (i + 1 < args.size()) {
          options.command_line = args[i + 1];
          have_command_line = true;
        }
        return true;
      }
      if (have_command_line) {
        error = "more than one command line (quote it as one argument)";
        return false;
      }
      options.command_line = arg;
      have_command_line = true;
      continue;
    }
    std::string value;
    bool inline_value = false;
    if (size_t eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      inline_value = true;
    }
    auto take = [&]() -> bool {
      if (inline_value) return true;
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      value = args[++i];
      return true;
    };
    auto flag = [&]() -> bool {
      if (inline_value) error = arg + " takes no value";
      return !inline_value;
    };
    auto& config = options.config;
    if (arg == "--script") {
      if (!take()) return false;
      options.script = value;
    } else if (arg == "--shots") {
      if (!take()) return false;
      options.shots = value;
    } else if (arg == "--trace") {
      if (!take()) return false;
      options.trace = value;
    } else if (arg == "--modes") {
      if (!take()) return false;
      if (!parse_modes(value, config.video.graphics_modes)) {
        error = "--modes: expected hexadecimal modes separated by commas, or none";
        return false;
      }
    } else if (arg == "--entry-mode") {
      if (!take()) return false;
      if (!hex_byte(value, config.video.entry_mode)) {
        error = "--entry-mode: expected a hexadecimal mode";
        return false;
      }
    } else if (arg == "--ime-mode") {
      if (!take()) return false;
      if (!hex_byte(value, config.ime_mode)) {
        error = "--ime-mode: expected a hexadecimal byte";
        return false;
      }
    } else if (arg == "--fail") {
      if (!take()) return false;
      char* end = nullptr;
      long code = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || code < 1 || code > 255) {
        error = "--fail: expected an error code from 1 to 255";
        return false;
      }
      config.dos.fail_writes = static_cast<int>(code);
    } else if (arg == "--no-mouse") {
      if (!flag()) return false;
      config.mouse = false;
    } else if (arg == "--no-ime") {
      if (!flag()) return false;
      config.ime = false;
    } else if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      if (!flag()) return false;
      options.version = true;
    } else {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

int run(const Options& options, const std::string& script_text, const Program& program,
        std::ostream& out, std::ostream& err) {
  auto parsed = parse_script(script_text);
  if (auto* e = std::get_if<ScriptError>(&parsed)) {
    err << "kdj-replay: script line " << e->line << ": " << e->message << '\n' << std::flush;
    return kExitUsage;
  }

  std::ofstream trace_file;
  if (options.trace) {
    // As --shots does, the trace's folder is made when missing.
    std::error_code made;
    if (options.trace->has_parent_path())
      std::filesystem::create_directories(options.trace->parent_path(), made);
    trace_file.open(*options.trace, std::ios::trunc);
    if (!trace_file) {
      err << "kdj-replay: cannot write the trace " << options.trace->string() << '\n';
      return kExitUsage;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(options.shots, ec);

  pc::Pc machine(options.config);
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

  Host host(machine, std::move(std::get<std::vector<Command>>(parsed)), options.shots);
  int status;
  try {
    const int code = program(machine, machine.names.command_line_to_dos(options.command_line));
    status = host::exit_status(code, machine.ending);
    if (host.powered_off()) {
      // The program caught the power-off and went on: it still ends here.
      machine.trace.line("power-off");
      machine.dos.close_all();
      status = kExitPowerOff;
    } else if (!exit_traced) {
      machine.trace.line("exit " + pc::Trace::hex(static_cast<unsigned>(code), 1));
    }
  } catch (const pc::PowerOff&) {
    machine.trace.line("power-off");
    machine.dos.close_all();
    status = kExitPowerOff;
  } catch (const Interrupted&) {
    // The file being created goes; the others are closed as they are.
    machine.dos.abandon_all();
    status = 128 + host::pending_signal();
  } catch (const WriteFailure& f) {
    machine.dos.close_all();
    err << "kdj-replay: " << f.message << '\n';
    status = kExitFailure;
  } catch (const std::exception& e) {
    machine.dos.close_all();
    err << "kdj-replay: the program failed: " << e.what() << '\n';
    status = kExitFailure;
  }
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
  if (const char* fonts = std::getenv("KDJ_FONTS")) options.config.fonts = fonts;

  std::string script;
  if (options.script && *options.script != "-") {
    std::ifstream f(*options.script, std::ios::binary);
    if (!f) {
      err << "kdj-replay: cannot read the script " << options.script->string() << '\n';
      return kExitUsage;
    }
    std::ostringstream s;
    s << f.rdbuf();
    script = s.str();
  } else {
    std::ostringstream s;
    s << in.rdbuf();
    script = s.str();
  }
  const int status = run(options, script, program, out, err);
  host::end_by_pending_signal();
  return status;
}

}  // namespace replay
