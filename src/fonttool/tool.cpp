#include "fonttool/tool.h"

#include <algorithm>
#include <ostream>

namespace fonttool {

namespace {

const OptionSpec kHelp = {"help", 'h', nullptr, "show this help"};

std::string program_help() {
  std::string text =
      "Usage: kdj-font COMMAND [OPTIONS] [FILE...]\n"
      "Checks, repairs and exports FONTX2 bitmap fonts, and makes them from the system's\n"
      "fonts (new) or from fonts of other formats (convert).\n\nCommands:\n";
  for (const Command& c : commands()) {
    std::string name = std::string("  ") + c.name;
    name.resize(12, ' ');
    text += name + c.summary + "\n";
  }
  text +=
      "\n'kdj-font COMMAND --help' shows a command's options; 'kdj-font --version' the\n"
      "version.\n"
      "Exit status: 0 success, 1 a check found warnings only, 2 faults or failures.\n";
  return text;
}

std::string command_help(const Command& c) {
  std::vector<OptionSpec> options = c.options;
  options.push_back(kHelp);
  return std::string("Usage: kdj-font ") + c.synopsis + "\n" + c.summary + ".\n\n" + c.details +
         "\nOptions:\n" + options_help(options);
}

}  // namespace

void Context::complain(const std::string& file, const std::string& what) const {
  err << "kdj-font: " << (file.empty() ? "" : file + ": ") << what << "\n";
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Context context{out, err};
  if (args.empty()) {
    err << program_help();
    return kFailure;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    out << program_help();
    return kSuccess;
  }
  if (name == "--version") {
    out << "kdj-font " KDJ_VERSION "\n";
    return kSuccess;
  }
  const std::vector<Command>& table = commands();
  auto command =
      std::find_if(table.begin(), table.end(), [&](const Command& c) { return name == c.name; });
  if (command == table.end()) {
    context.complain("", "unknown command '" + name + "'; kdj-font --help lists them");
    return kFailure;
  }
  std::vector<OptionSpec> options = command->options;
  options.push_back(kHelp);
  Args parsed;
  std::string error;
  if (!parse_args({args.begin() + 1, args.end()}, options, parsed, error)) {
    context.complain("", std::string(command->name) + ": " + error);
    return kFailure;
  }
  if (parsed.has("help")) {
    out << command_help(*command);
    return kSuccess;
  }
  if (parsed.files.empty() && command->needs_files) {
    context.complain(
        "", std::string(command->name) + ": no file given; usage: kdj-font " + command->synopsis);
    return kFailure;
  }
  return command->run(parsed, context);
}

std::optional<Input> open_font(const std::string& path, const Context& context) {
  std::string error;
  std::unique_ptr<FileSource> source = open_input(path, error);
  if (!source) {
    context.complain(path, error);
    return std::nullopt;
  }
  Input input{path, std::move(source), {}};
  input.reading = fontx::read(*input.source);
  return input;
}

std::string hex4(uint32_t code) {
  return fontx::hex(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4);
}

bool write_file(const std::string& path, const std::string& bytes, bool force,
                const Context& context) {
  std::string error;
  if (write_output(path, bytes, force, error)) return true;
  context.complain(path, error);
  return false;
}

}  // namespace fonttool
