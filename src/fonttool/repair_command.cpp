// repair: a sound FONTX2 file from a faulty one, keeping every glyph it holds.
#include <charconv>
#include <cstdlib>
#include <ostream>

#include "fonttool/reference.h"
#include "fonttool/repair_report.h"
#include "fonttool/tool.h"
#include "fontx/repair.h"
#include "fontx/writer.h"

namespace fonttool {

namespace {

// "EA80-EAA4" or "U+0001-U+0195": a run of codes.
std::optional<fontx::Block> code_run(std::string text) {
  // Reads hexadecimal digits with an optional U+ before them. The value is parsed as unsigned
  // first, so 10000 is refused instead of being cut to 0. Empty text and trailing characters fail
  // too.
  auto number = [](std::string_view s, uint16_t& value) {
    if (s.starts_with("U+") || s.starts_with("u+")) s.remove_prefix(2);
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v > 0xFFFF) return false;
    value = static_cast<uint16_t>(v);
    return true;
  };
  // "EA80-EAA4" gives first EA80 and last EAA4, both included, 37 codes. A single code must be
  // written as a run with equal ends; a reversed run is refused.
  const size_t dash = text.find('-');
  fontx::Block b;
  if (dash == std::string::npos || !number(std::string_view(text).substr(0, dash), b.first) ||
      !number(std::string_view(text).substr(dash + 1), b.last) || b.last < b.first)
    return std::nullopt;
  return b;
}

}  // namespace

// The options are checked before the file is opened. The font is then repaired and encoded in
// memory, and the output is written once both have succeeded.
int repair_command(const Args& args, Context& context) {
  if (args.files.size() != 1 || !args.has("output"))
    return usage_error("repair", "needs one FILE and -o OUT", context);
  fontx::RepairOptions options;
  if (args.has("extra")) {
    const std::string where = args.get("extra");
    if (where != "first" && where != "last") {
      context.complain("", "repair: --extra is first or last");
      return kFailure;
    }
    options.extra = where == "first" ? fontx::Extra::first : fontx::Extra::last;
  }
  if (args.has("extra-codes")) {
    options.extra_codes = code_run(args.get("extra-codes"));
    if (!options.extra_codes) {
      context.complain("",
                       "repair: --extra-codes takes a run of codes such as EA80-EAA4 or "
                       "U+0001-U+0195");
      return kFailure;
    }
  }
  options.against_evidence = args.has("against-evidence");
  const std::string& path = args.files[0];
  std::optional<Input> input = open_font(path, context);
  if (!input) return kFailure;
  const fontx::Reading& r = input->reading;
  std::unique_ptr<DriverReference> reference;
  // The installed fonts are searched only for a double-byte file with glyphs that is longer than
  // its header and blocks account for. The options borrow the pointer, so reference is declared
  // outside this block to live through the repair.
  if (r.double_byte() && r.holds_glyphs() && r.size > r.expected_size) {
    const char* fonts = std::getenv("KDJ_FONTS");
    reference = std::make_unique<DriverReference>(fonts ? fonts : "", r.width, r.height);
    options.reference = reference.get();
  }
  result::Result<fontx::Repaired, fontx::RepairError> repaired =
      fontx::repair(r, *input->source, options);
  if (!repaired) {
    context.complain(input_name(path), "cannot be repaired: " + repaired.message());
    return kFailure;
  }
  // A file that needs no repair is a success, yet OUT is not created; callers cannot count on it
  // after kSuccess.
  if (!repaired->needed) {
    context.out << shown_name(input_name(path)) << ": nothing to repair; nothing written\n";
    return kSuccess;
  }
  result::Result<std::string, fontx::WriteError> bytes = fontx::encode(repaired->font);
  if (!bytes) {
    context.complain(input_name(path), "cannot be repaired: " + bytes.message());
    return kFailure;
  }
  const std::string output = args.get("output");
  if (!write_file(output, *bytes, args.has("force"), context)) return kFailure;
  context.out << repair_report(shown_name(input_name(path)), *repaired,
                               shown_name(output_name(output)));
  // The repaired file is already written here. The status tells scripts that the placement was
  // forced.
  if (repaired->against_evidence) {
    context.complain(input_name(path),
                     "warning: the missing block stands as the options say, against the evidence");
    return kWarnings;
  }
  return kSuccess;
}

}  // namespace fonttool
