#include "replay/options.h"

#include <cstdlib>

#include "host/video_modes.h"

namespace replay {

namespace {

// What an option does with a value: none may be given, one must be, or one is ignored.
enum class Value { none, needed, ignored };

struct OptionRule {
  const char* name;  // with its dashes
  Value value;
  const char* bad_value;  // the message for a value that does not parse; nullptr: any value
  // Applies the value; false when it does not parse.
  bool (*apply)(const std::string& value, Options& options);
};

bool fail_code(const std::string& value, int& code) {
  char* end = nullptr;
  const long v = std::strtol(value.c_str(), &end, 10);
  if (value.empty() || *end != '\0' || v < 1 || v > 255) return false;
  code = static_cast<int>(v);
  return true;
}

const OptionRule kOptions[] = {
    {"--script", Value::needed, nullptr,
     [](const std::string& v, Options& o) {
       o.script = v;
       return true;
     }},
    {"--shots", Value::needed, nullptr,
     [](const std::string& v, Options& o) {
       o.shots = v;
       return true;
     }},
    {"--trace", Value::needed, nullptr,
     [](const std::string& v, Options& o) {
       o.trace = v;
       return true;
     }},
    {"--modes", Value::needed, "expected hexadecimal modes separated by commas, or none",
     [](const std::string& v, Options& o) {
       return host::parse_modes(v, o.config.video.graphics_modes);
     }},
    {"--entry-mode", Value::needed, "expected a hexadecimal mode",
     [](const std::string& v, Options& o) {
       return host::parse_hex_byte(v, o.config.video.entry_mode);
     }},
    {"--ime-mode", Value::needed, "expected a hexadecimal byte",
     [](const std::string& v, Options& o) { return host::parse_hex_byte(v, o.config.ime_mode); }},
    {"--fail", Value::needed, "expected an error code from 1 to 255",
     [](const std::string& v, Options& o) { return fail_code(v, o.config.dos.fail_writes); }},
    {"--no-mouse", Value::none, nullptr,
     [](const std::string&, Options& o) {
       o.config.mouse = false;
       return true;
     }},
    {"--no-ime", Value::none, nullptr,
     [](const std::string&, Options& o) {
       o.config.ime = false;
       return true;
     }},
    {"--help", Value::ignored, nullptr,
     [](const std::string&, Options& o) {
       o.help = true;
       return true;
     }},
    {"--version", Value::none, nullptr,
     [](const std::string&, Options& o) {
       o.version = true;
       return true;
     }},
};

const OptionRule* rule_named(const std::string& name) {
  for (const OptionRule& r : kOptions)
    if (name == r.name) return &r;
  return nullptr;
}

// An option word: two dashes and more. "--" itself ends the options.
bool is_option(const std::string& arg) {
  return arg.size() > 2 && arg.compare(0, 2, "--") == 0;
}

// The option at args[i] (--name or --name=VALUE), its value taken from the next argument
// where it needs one; i moves past what it took.
bool apply_option(const std::vector<std::string>& args, size_t& i, Options& options,
                  std::string& error) {
  std::string name = args[i];
  std::string value;
  const size_t eq = name.find('=');
  const bool inline_value = eq != std::string::npos;
  if (inline_value) {
    value = name.substr(eq + 1);
    name.resize(eq);
  }
  const OptionRule* rule = rule_named(name);
  if (!rule) {
    error = "unknown option " + name;
    return false;
  }
  if (rule->value == Value::none && inline_value) {
    error = name + " takes no value";
    return false;
  }
  if (rule->value == Value::needed && !inline_value) {
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    value = args[++i];
  }
  if (!rule->apply(value, options)) {
    error = name + ": " + rule->bad_value;
    return false;
  }
  return true;
}

// What follows "--": the command line, if any, and nothing more.
bool take_rest(const std::vector<std::string>& args, size_t from, Options& options,
               std::string& error) {
  if (args.size() > from + 1) {
    error = "more than one command line after --";
    return false;
  }
  if (args.size() == from + 1) options.command_line = args[from];
  return true;
}

}  // namespace

std::string usage() {
  return "Usage: kdj-replay [--script FILE] [--trace FILE] [--shots DIR] [--modes LIST|none]\n"
         "                  [--entry-mode HEX] [--no-mouse] [--no-ime] [--ime-mode HEX]\n"
         "                  [--fail CODE] [--] [COMMAND-LINE]\n";
}

std::string help() {
  return usage() +
         "Runs the kdj editor headless on COMMAND-LINE (the text after the program's name,\n"
         "one argument, UTF-8), fed by a script of keys; writes screenshots and a trace.\n"
         "COMMAND-LINE is the editor's: FONT [/VM=xx] [/BIG] [/UNI | /SJIS] (/BIG: fonts\n"
         "of up to 64 x 64 dots; /UNI, /SJIS: read a double-byte font's codes as Unicode\n"
         "or as Shift-JIS). After a start-up message a line names the font and the reason.\n"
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
    if (args[i] == "--") return take_rest(args, i + 1, options, error);
    if (is_option(args[i])) {
      if (!apply_option(args, i, options, error)) return false;
      continue;
    }
    if (have_command_line) {
      error = "more than one command line (quote it as one argument)";
      return false;
    }
    options.command_line = args[i];
    have_command_line = true;
  }
  return true;
}

}  // namespace replay
