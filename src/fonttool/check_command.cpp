// check: a full report per file; info: one line per file.
#include <cstdlib>
#include <ostream>

#include "fonttool/check_report.h"
#include "fonttool/reference.h"
#include "fonttool/tool.h"
#include "json/json.h"

namespace fonttool {

namespace {

using fontx::Fault;
using fontx::Reading;
using fontx::Severity;

// Errors outweigh warnings. Notes alone leave the status at success.
int exit_of(const Reading& r) {
  if (r.has(Severity::error)) return kFailure;
  return r.has(Severity::warning) ? kWarnings : kSuccess;
}

// Builds one JSON object for a file, without a line break at its end. The three arrays are put
// together as text first; `charset` may be null, and its two fields are then left out.
std::string json_report(const std::string& path, const Reading& r,
                        const fontx::CharsetChoice* charset) {
  std::string blocks = "[", faults = "[", shapes = "[";
  // The string starts as "[", so a size over 1 means an element is already there and a comma is
  // due. Blocks 8140h-817Eh and 8180h-81ACh give "[[33088,33150],[33152,33196]]", with the codes
  // in decimal.
  for (const fontx::TableEntry& e : r.table)
    blocks += (blocks.size() > 1 ? ",[" : "[") + std::to_string(e.block.first) + "," +
              std::to_string(e.block.last) + "]";
  for (const Fault& f : r.faults)
    faults +=
        (faults.size() > 1 ? "," : "") + json::Object()
                                             .field("severity", fontx::severity_name(f.severity))
                                             .field("kind", fontx::fault_name(f.kind))
                                             .field("message", f.message)
                                             .str();
  for (const fontx::Shape& s : r.shapes)
    shapes +=
        (shapes.size() > 1 ? "," : "") + json::Object()
                                             .field("width", s.width)
                                             .field("height", s.height)
                                             .field("code_type", static_cast<int>(s.code_type))
                                             .field("glyphs", static_cast<uint64_t>(s.glyphs))
                                             .str();
  const int status = exit_of(r);
  json::Object o;
  o.field("file", path).field("file_hex", json::hex_bytes(path));
  o.field("signature", r.signature).field("has_signature", r.has_signature);
  o.field("name", r.name).field("name_hex", json::hex_bytes(r.name));
  o.field("name_padding", fontx::padding_name(r.name_padding));
  o.field("width", r.width).field("height", r.height).field("code_type", r.code_type_byte);
  o.field("bytes_per_glyph", static_cast<uint64_t>(r.glyph_size()));
  o.field("stored_block_count", r.stored_count);
  o.field("block_count", static_cast<uint64_t>(r.block_count));
  // The array is JSON already, so it goes in by raw() and not as a string field; shapes and faults
  // do the same.
  o.raw("blocks", blocks + "]");
  o.field("glyphs", static_cast<uint64_t>(r.glyph_count));
  o.field("unicode_codes", r.unicode_codes);
  if (charset)
    o.field("charset", codes::charset_name(charset->charset))
        .field("charset_from", charset->from_name());
  o.field("expected_length", r.expected_size).field("length", r.size);
  o.raw("shapes", shapes + "]").raw("faults", faults + "]");
  // Taken from the same status as the exit code, so the report and the command's result agree.
  o.field("result", status == kFailure ? "errors" : status == kWarnings ? "warnings" : "sound");
  return o.str();
}

// Reports each file with `report`; the worst status of them all.
template <typename Report>
int each_file(const Args& args, const char* command, const Context& context, Report report) {
  // The charset asked for is settled once, before any file is opened; if that fails, no file is
  // reported.
  std::optional<codes::Charset> given;
  if (!requested_charset(args, command, context, given)) return kFailure;
  int status = kSuccess;
  bool first = true;
  for (const std::string& path : args.files) {
    std::optional<Input> input = open_font(path, context);
    if (!input) {
      // A file that cannot be opened makes the whole run a failure, but the files after it are
      // still reported.
      status = kFailure;
      continue;
    }
    const fontx::Reading& r = input->reading;
    // Only a double-byte font with glyphs and more bytes than its header and blocks account for is
    // checked against a driver reference. Without KDJ_FONTS the reference gets an empty string,
    // since a std::string must not be built from a null pointer.
    if (r.double_byte() && r.holds_glyphs() && r.size > r.expected_size) {
      const char* fonts = std::getenv("KDJ_FONTS");
      DriverReference reference(fonts ? fonts : "", r.width, r.height);
      // `r` refers to input->reading, so from here on it shows the new reading; the size and the
      // reference's width and height were taken from the old one.
      input->reading = checked(*input->source, &reference);
    } else {
      input->reading = checked(*input->source, nullptr);
    }
    const std::optional<fontx::CharsetChoice> charset =
        charset_choice(input->reading, *input->source, path, given);
    report(path, input->reading, charset ? &*charset : nullptr, first);
    // Cleared only after a report, so files that failed to open before it do not cause a blank
    // line at the top of the output.
    first = false;
    // Taking the maximum needs exit codes that rise with severity: success, warnings, failure.
    status = std::max(status, exit_of(input->reading));
  }
  return status;
}

void info_line(const std::string& path, const Reading& r, const fontx::CharsetChoice* charset,
               std::ostream& out) {
  out << shown_name(input_name(path)) << ": ";
  // Without a whole header there are no name, size or counts to show, so the line says only what
  // the signature tells and ends with the tally of faults.
  if (!r.has_header) {
    out << (r.has_signature ? "FONTX2, cut short" : "not a FONTX2 file");
  } else {
    out << name_text(r) << ", " << r.width << "x" << r.height << ", " << code_space(r);
    if (charset) out << " " << charset->text();
    if (r.double_byte()) out << ", " << fontx::count_of(r.block_count, "block", "blocks");
    out << ", " << fontx::count_of(r.glyph_count, "glyph", "glyphs");
  }
  out << ": " << tally(r) << "\n";
}

// --quiet: each error and warning a line on `err`, as the other commands give theirs.
void complain_faults(const std::string& path, const Reading& r, const Context& context) {
  // Notes are left out, so a file with nothing but notes prints nothing under --quiet.
  for (const Fault& f : r.faults)
    if (f.severity != Severity::note)
      context.complain(input_name(path), std::string(fontx::severity_name(f.severity)) + ": " +
                                             fontx::fault_name(f.kind) + ": " + f.message);
}

}  // namespace

int check_command(const Args& args, Context& context) {
  const bool json = args.has("json");
  return each_file(args, "check", context,
                   [&](const std::string& path, const Reading& r,
                       const fontx::CharsetChoice* charset, bool first) {
                     // quiet comes before json: with both given, faults go through complain() and
                     // no JSON is written.
                     if (context.quiet) {
                       complain_faults(path, r, context);
                     } else if (json) {
                       context.out << json_report(path, r, charset) << "\n";
                     } else {
                       // The blank line stands between text reports, never before the first. JSON
                       // needs none, as each object has its own line.
                       if (!first) context.out << "\n";
                       text_report(shown_name(input_name(path)), r, context.out, charset);
                     }
                   });
}

// Runs the same checks as check_command and returns the same status; only the output differs. The
// `first` flag is ignored because each file takes a single line.
int info_command(const Args& args, Context& context) {
  return each_file(
      args, "info", context,
      [&](const std::string& path, const Reading& r, const fontx::CharsetChoice* charset, bool) {
        if (context.quiet)
          complain_faults(path, r, context);
        else
          info_line(path, r, charset, context.out);
      });
}

}  // namespace fonttool
