// check: a full report per file; info: one line per file.
#include <ostream>

#include "fonttool/json.h"
#include "fonttool/reference.h"
#include "fonttool/tool.h"
#include "fontx/missing_block.h"

namespace fonttool {

namespace {

using fontx::Fault;
using fontx::Reading;
using fontx::Severity;

// Printable ASCII as it is, other bytes as \xNN.
std::string shown(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
  }
  return out;
}

int exit_of(const Reading& r) {
  if (r.has(Severity::error)) return kFailure;
  return r.has(Severity::warning) ? kWarnings : kSuccess;
}

std::string tally(const Reading& r) {
  size_t counts[3] = {};
  for (const Fault& f : r.faults) ++counts[static_cast<size_t>(f.severity)];
  if (!counts[0] && !counts[1])
    return counts[2] ? "sound, " + std::to_string(counts[2]) + (counts[2] == 1 ? " note" : " notes")
                     : "sound";
  std::string text;
  const char* names[3][2] = {{"error", "errors"}, {"warning", "warnings"}, {"note", "notes"}};
  for (size_t i = 0; i < 3; ++i) {
    if (!counts[i]) continue;
    if (!text.empty()) text += ", ";
    text += std::to_string(counts[i]) + " " + names[i][counts[i] != 1];
  }
  return text;
}

std::string code_space(const Reading& r) {
  if (!r.double_byte()) return "single-byte";
  if (r.unicode_codes) return "double-byte, likely Unicode";
  return r.has(fontx::FaultKind::not_shift_jis) ? "double-byte, not Shift-JIS"
                                                : "double-byte, Shift-JIS";
}

std::string name_text(const Reading& r) {
  std::string name = r.name;
  size_t end = name.find_last_not_of(std::string(" \0", 2));
  name.resize(end == std::string::npos ? 0 : end + 1);
  std::string text = "\"" + shown(name) + "\"";
  switch (r.name_padding) {
    case fontx::NamePadding::blanks:
      return text + " (padded with blanks)";
    case fontx::NamePadding::nuls:
      return text + " (padded with NULs)";
    case fontx::NamePadding::blank:
      return "blank";
    case fontx::NamePadding::none:
      return text;
  }
  return text;
}

void text_report(const std::string& path, const Reading& r, std::ostream& out) {
  auto line = [&](const char* label, const std::string& value) {
    std::string l = std::string("  ") + label + ":";
    l.resize(14, ' ');
    out << l << value << "\n";
  };
  out << shown_name(input_name(path)) << "\n";
  line("signature", r.has_signature       ? "FONTX2"
                    : r.signature.empty() ? "none"
                                          : "none (\"" + shown(r.signature) + "\")");
  if (r.has_signature && r.size >= fontx::kSingleByteHeader) {
    line("name", name_text(r));
    line("size", std::to_string(r.width) + " x " + std::to_string(r.height) + " dots, " +
                     std::to_string(r.glyph_size()) + " bytes a glyph");
    line("code type", std::to_string(r.code_type_byte) + " (" + code_space(r) + ")");
  }
  if (r.has_header && r.double_byte()) {
    std::string blocks = std::to_string(r.block_count);
    if (r.block_count != static_cast<size_t>(r.stored_count))
      blocks += " (the count byte says " + std::to_string(r.stored_count) + ")";
    line("blocks", blocks);
  }
  if (r.has_header) line("glyphs", std::to_string(r.glyph_count));
  line("length", std::to_string(r.size) + " bytes" +
                     (r.has_header ? ", expected " + std::to_string(r.expected_size) : ""));
  for (const Fault& f : r.faults)
    out << "  " << fontx::severity_name(f.severity) << ": " << fontx::fault_name(f.kind) << ": "
        << f.message << "\n";
  line("result", tally(r));
}

std::string json_report(const std::string& path, const Reading& r) {
  std::string blocks = "[", faults = "[", shapes = "[";
  for (const fontx::TableEntry& e : r.table)
    blocks += (blocks.size() > 1 ? ",[" : "[") + std::to_string(e.block.first) + "," +
              std::to_string(e.block.last) + "]";
  for (const Fault& f : r.faults)
    faults +=
        (faults.size() > 1 ? "," : "") + JsonObject()
                                             .field("severity", fontx::severity_name(f.severity))
                                             .field("kind", fontx::fault_name(f.kind))
                                             .field("message", f.message)
                                             .str();
  for (const fontx::Shape& s : r.shapes)
    shapes +=
        (shapes.size() > 1 ? "," : "") + JsonObject()
                                             .field("width", s.width)
                                             .field("height", s.height)
                                             .field("code_type", static_cast<int>(s.code_type))
                                             .field("glyphs", static_cast<uint64_t>(s.glyphs))
                                             .str();
  const int status = exit_of(r);
  JsonObject o;
  o.field("file", path).field("file_hex", hex_bytes(path));
  o.field("signature", r.signature).field("has_signature", r.has_signature);
  o.field("name", r.name).field("name_hex", hex_bytes(r.name));
  o.field("name_padding", fontx::padding_name(r.name_padding));
  o.field("width", r.width).field("height", r.height).field("code_type", r.code_type_byte);
  o.field("bytes_per_glyph", static_cast<uint64_t>(r.glyph_size()));
  o.field("stored_block_count", r.stored_count);
  o.field("block_count", static_cast<uint64_t>(r.block_count));
  o.raw("blocks", blocks + "]");
  o.field("glyphs", static_cast<uint64_t>(r.glyph_count));
  o.field("unicode_codes", r.unicode_codes);
  o.field("expected_length", r.expected_size).field("length", r.size);
  o.raw("shapes", shapes + "]").raw("faults", faults + "]");
  o.field("result", status == kFailure ? "errors" : status == kWarnings ? "warnings" : "sound");
  return o.str();
}

// The notes of what the glyphs show: where glyphs no table entry names belong, and dots
// past the width.
void add_glyph_notes(Input& input) {
  fontx::Reading& r = input.reading;
  if (size_t dots = fontx::glyphs_with_padding_dots(r, *input.source))
    r.faults.push_back({Severity::note, fontx::FaultKind::padding_dots,
                        fontx::count_of(dots, "glyph has", "glyphs have") +
                            " dots set past the width, in the padding bits of a row: no reader "
                            "shows them, and the BDF and PNG exports drop them"});
  fontx::Weighing w = weigh_missing_block(input);
  if (!w.extra) return;
  std::string message = w.summary;
  for (const std::string& line : w.evidence) message += "; " + line;
  if (w.decides())
    message += "; kdj-font repair restores the block";
  else
    message += "; kdj-font repair --extra first|last restores it as you say";
  r.faults.push_back({Severity::note, fontx::FaultKind::missing_block, message});
}

// Reports each file with `report`; the worst status of them all.
template <typename Report>
int each_file(const Args& args, const Context& context, Report report) {
  int status = kSuccess;
  bool first = true;
  for (const std::string& path : args.files) {
    std::optional<Input> input = open_font(path, context);
    if (!input) {
      status = kFailure;
      continue;
    }
    add_glyph_notes(*input);
    report(path, input->reading, first);
    first = false;
    status = std::max(status, exit_of(input->reading));
  }
  return status;
}

void info_line(const std::string& path, const Reading& r, std::ostream& out) {
  out << shown_name(input_name(path)) << ": ";
  if (!r.has_header) {
    out << (r.has_signature ? "FONTX2, cut short" : "not a FONTX2 file");
  } else {
    out << name_text(r) << ", " << r.width << "x" << r.height << ", " << code_space(r);
    if (r.double_byte())
      out << ", " << r.block_count << (r.block_count == 1 ? " block" : " blocks");
    out << ", " << fontx::count_of(r.glyph_count, "glyph", "glyphs");
  }
  out << ": " << tally(r) << "\n";
}

}  // namespace

int check_command(const Args& args, Context& context) {
  const bool json = args.has("json");
  return each_file(args, context, [&](const std::string& path, const Reading& r, bool first) {
    if (json) {
      context.out << json_report(path, r) << "\n";
      return;
    }
    if (!first) context.out << "\n";
    text_report(path, r, context.out);
  });
}

int info_command(const Args& args, Context& context) {
  return each_file(args, context, [&](const std::string& path, const Reading& r, bool) {
    info_line(path, r, context.out);
  });
}

}  // namespace fonttool
