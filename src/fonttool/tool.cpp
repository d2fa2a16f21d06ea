/*
 * Turns the words of a command line into one command's run and an exit status. run answers help
 * and the version itself and hands other words to run_command, which parses them, turns down
 * output names that cannot work and calls the function in the command's table row. The Context
 * made there keeps reports, messages and output data on separate streams, so that --quiet can drop
 * the reports without losing the data. The other functions are shared helpers for opening fonts,
 * writing files and wording messages.
 */
#include "fonttool/tool.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace fonttool {

namespace {

// Both command_help and run_command append this to a copy of the command's options, so that what
// the help lists is also what the parser takes.
const OptionSpec kHelp = {"help", 'h', nullptr, "show this help"};

const char* const kHelpHelp =
    "Usage: kdj-font help [COMMAND]\n"
    "Show the commands, or a command's options (as 'kdj-font COMMAND --help' does).\n";

std::string program_help() {
  std::string text =
      "Usage: kdj-font COMMAND [OPTIONS] [FILE...]\n"
      "Checks, repairs and exports FONTX2 bitmap fonts, and makes them from the system's\n"
      "fonts (new) or from fonts of other formats (convert).\n\nCommands:\n";
  for (const Command& c : commands()) {
    std::string name = std::string("  ") + c.name;
    // The width of 12 includes the two leading blanks, so "  repair" gains four. A name of ten
    // letters would touch its summary, and a longer one would be cut.
    name.resize(12, ' ');
    text += name + c.summary + "\n";
  }
  text +=
      "\n'kdj-font COMMAND --help' or 'kdj-font help COMMAND' shows a command's options;\n"
      "'kdj-font --version' the version.\n"
      "Exit status: 0 success, 1 a check found warnings only (render: characters missing;\n"
      "diff: glyphs differ), 2 faults or failures.\n";
  return text;
}

std::string command_help(const Command& c) {
  std::vector<OptionSpec> options = c.options;
  options.push_back(kHelp);
  return std::string("Usage: kdj-font ") + c.synopsis + "\n" + c.summary + ".\n\n" + c.details +
         "\nOptions:\n" + options_help(options);
}

// The result points into the table that commands() returns by reference, so callers do not own it;
// nullptr means that no row has exactly this name.
const Command* find_command(const std::string& name) {
  const std::vector<Command>& table = commands();
  auto it =
      std::find_if(table.begin(), table.end(), [&](const Command& c) { return name == c.name; });
  return it == table.end() ? nullptr : &*it;
}

// The words after the command's name, parsed and run.
int run_command(const Command& command, const std::vector<std::string>& words, std::ostream& out,
                std::ostream& err) {
  std::vector<OptionSpec> options = command.options;
  options.push_back(kHelp);
  Context context{out, err, out};
  result::Result<Args, ArgsError> args = parse_args(words, options);
  // A line that fails to parse gets the usage error even if it also holds --help.
  if (!args) return usage_error(command.name, args.message(), context);
  const Args& parsed = *args;
  // Answered before the checks of -o and the files, so that help needs neither.
  if (parsed.has("help")) {
    out << command_help(command);
    return kSuccess;
  }
  if (parsed.has("output") && parsed.get("output").empty()) {
    context.complain("", std::string(command.name) + ": -o is empty; name the file to write");
    return kFailure;
  }
  // The report goes to the same stream as "-o -" would, and the two would mix; export alone is let
  // through.
  if (parsed.has("output") && is_standard_output(parsed.get("output")) &&
      std::string(command.name) != "export") {
    context.complain("", std::string(command.name) +
                             ": standard output holds the report; name the file to write");
    return kFailure;
  }
  if (parsed.files.empty() && command.needs_files)
    return usage_error(command.name, "no file given", context);
  // A stream without a buffer is in a failed state from the start, so writes to it do nothing.
  std::ostream quiet(nullptr);  // discards what it is given
  // The third stream stays the real `out` even with --quiet: write_file sends the data of "-o -"
  // there.
  Context running{parsed.has("quiet") ? quiet : out, err, out, parsed.has("quiet")};
  try {
    // Running out of memory and asking a container for an impossible size both fall through to the
    // one message below; other exceptions pass on to the caller.
    return command.run(parsed, running);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  running.complain("", std::string(command.name) + ": not enough memory for this input");
  return kFailure;
}

}  // namespace

int usage_error(const std::string& command, const std::string& what, const Context& context) {
  context.complain("", command + ": " + what);
  // A name that is not in the table still gets its message, only without the usage lines.
  const Command* c = find_command(command);
  if (c)
    context.err << "Usage: kdj-font " << c->synopsis << "\nTry 'kdj-font " << command
                << " --help' for more information.\n";
  return kFailure;
}

void Context::complain(const std::string& file, const std::string& what) const {
  err << "kdj-font: " << (file.empty() ? "" : shown_name(file) + ": ") << what << "\n";
}

std::string shown_name(const std::string& path) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // char may be signed, so the byte is made unsigned before it is compared with 80h and above.
    const auto c = static_cast<uint8_t>(path[i]);
    // A C1 control is a raw byte 80h..9Fh or its UTF-8 form C2 80..C2 9F.
    const bool c1_utf8 = c == 0xC2 && i + 1 < path.size() &&
                         static_cast<uint8_t>(path[i + 1]) >= 0x80 &&
                         static_cast<uint8_t>(path[i + 1]) <= 0x9F;
    const bool control =
        c < 0x20 || c == 0x7F || c1_utf8 ||
        (c >= 0x80 && c <= 0x9F && (i == 0 || static_cast<uint8_t>(path[i - 1]) != 0xC2));
    if (!control) {
      out += path[i];
      continue;
    }
    // Escapes one byte, or both of a UTF-8 C1 control: 1B becomes \x1B, and C2 85 becomes
    // \xC2\x85.
    for (size_t k = i; k <= i + (c1_utf8 ? 1 : 0); ++k) {
      const auto b = static_cast<uint8_t>(path[k]);
      out += "\\x";
      out += digits[b >> 4];
      out += digits[b & 0xF];
    }
    // The second byte was written with the first, so the loop must step over it.
    if (c1_utf8) ++i;
  }
  return out;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Context context{out, err, out};
  if (args.empty()) {
    // Without arguments the help is an error message: it goes to `err`, and the status is failure.
    err << program_help();
    return kFailure;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || (name == "help" && args.size() == 1)) {
    out << program_help();
    return kSuccess;
  }
  if (name == "--version") {
    out << "kdj-font " KDJ_VERSION "\n";
    return kSuccess;
  }
  // "help" alone was answered above, so args[1] exists from here on.
  if (name == "help") {
    if (args.size() > 2) {
      context.complain("", "help: takes one COMMAND; kdj-font --help lists them");
      return kFailure;
    }
    if (args[1] == "help" || args[1] == "--help" || args[1] == "-h") {
      out << kHelpHelp;
      return kSuccess;
    }
    const Command* command = find_command(args[1]);
    if (!command) {
      context.complain("", "help: unknown command '" + args[1] + "'; kdj-font --help lists them");
      return kFailure;
    }
    out << command_help(*command);
    return kSuccess;
  }
  const Command* command = find_command(name);
  if (!command) {
    context.complain("", "unknown command '" + name + "'; kdj-font --help lists them");
    return kFailure;
  }
  // The command's own name is dropped; run_command sees only the options and files after it.
  return run_command(*command, {args.begin() + 1, args.end()}, out, err);
}

std::optional<Input> open_font(const std::string& path, const Context& context) {
  result::Result<std::unique_ptr<InputFile>, FileError> source = open_input(path);
  if (!source) {
    context.complain(input_name(path), source.message());
    return std::nullopt;
  }
  Input input{path, *std::move(source), {}};
  // Read only after the source has moved into `input`, which owns it from then on. A nullopt
  // result speaks of the opening alone; what the reading found is for the caller to look at in
  // `reading`.
  input.reading = fontx::read(*input.source);
  return input;
}

bool requested_charset(const Args& args, const char* command, const Context& context,
                       std::optional<codes::Charset>& charset) {
  // Cleared first, so that true with an empty `charset` means the option was not given, and a
  // value left from before cannot pass for a choice.
  charset.reset();
  if (!args.has("charset")) return true;
  charset = codes::single_byte_charset(args.get("charset"));
  if (charset) return true;
  context.complain("", std::string(command) + ": --charset " + args.get("charset") +
                           " is none of ISO8859-1 to ISO8859-16, KOI8-R, KOI8-U, CP437, CP850, "
                           "JISX0201, ASCII");
  return false;
}

std::string hex4(uint32_t code) {
  // 8140h gets 4 digits, 1F600h 5 and 10FFFFh 6.
  return fontx::hex(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4);
}

bool is_standard_output(const std::string& path) {
  // Compares the spelling only: "./-" is an ordinary file.
  return path == "-" || path == "/dev/stdout" || path == "/dev/fd/1";
}

std::string output_name(const std::string& path) {
  return is_standard_output(path) ? "standard output" : path;
}

bool write_file(const std::string& path, const std::string& bytes, bool force,
                const Context& context) {
  // `force` plays no part here, as there is no file to replace.
  if (is_standard_output(path)) {
    context.data.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the test, since a buffered write may show its failure only when the bytes
    // leave the buffer.
    context.data.flush();
    if (context.data) return true;
    context.complain("standard output", "cannot be written");
    return false;
  }
  const result::Result<void, FileError> written = write_output(path, bytes, force);
  if (written) return true;
  context.complain(path, written.message());
  return false;
}

}  // namespace fonttool
