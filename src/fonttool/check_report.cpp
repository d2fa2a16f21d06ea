/*
 * Reads a font file into a Reading and turns that Reading into the words of a check report.
 * checked runs first and may add notes to the Reading's faults, so tally and text_report show
 * those notes only when they are given the Reading it returns. The text helpers read the Reading
 * without changing it, and text_report puts their results together. charset_choice stands apart:
 * the caller works out the charset and hands it to text_report as a pointer, and null leaves that
 * line out.
 */
#include "fonttool/check_report.h"

#include <ostream>

#include "codes/unicode.h"

namespace fonttool {

using fontx::Fault;
using fontx::Reading;
using fontx::Severity;

Reading checked(const fontx::Source& source, fontx::ReferenceGlyphs* reference) {
  Reading r = fontx::read(source);
  if (size_t dots = fontx::glyphs_with_padding_dots(r, source))
    r.faults.push_back({Severity::note, fontx::FaultKind::padding_dots,
                        fontx::count_of(dots, "glyph has", "glyphs have") +
                            " dots set past the width, in the padding bits of a row: no reader "
                            "shows them, and the BDF and PNG exports drop them"});
  codes::UnicodeCodes codes;
  // Weighed on the same Reading that already carries the padding note; where w.extra is empty or
  // zero, r goes back with no block note.
  const fontx::Weighing w = fontx::weigh_missing_block(r, source, codes, reference);
  if (!w.extra) return r;
  std::string message = w.summary;
  for (const std::string& line : w.evidence) message += "; " + line;
  // decides() is asked before favoured is followed, so keep this order. A decision whose favoured
  // reading has no blocks still gets the wording that asks for --extra.
  message += w.decides() && !w.favoured->blocks.empty()
                 ? "; kdj-font repair restores the block"
                 : "; kdj-font repair --extra first|last --extra-codes RUN restores it as you say";
  r.faults.push_back({Severity::note, fontx::FaultKind::missing_block, message});
  return r;
}

std::string shown(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    // A plain char may be signed: byte E3h would be negative, and its shift would index before the
    // digits.
    uint8_t c = static_cast<uint8_t>(ch);
    // The backslash is escaped too, as \x5C, so that an \x in the result always comes from an
    // escape.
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

std::string tally(const Reading& r) {
  // Indexed by the severity's number, so the enumerators must stay in the order of names below:
  // error, warning, note.
  size_t counts[3] = {};
  for (const Fault& f : r.faults) ++counts[static_cast<size_t>(f.severity)];
  // Notes alone leave a file sound: two of them give "sound, 2 notes".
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
  // The length 2 is needed: built from the literal alone, the set would end at the NUL and hold
  // just the blank.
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

std::optional<fontx::CharsetChoice> charset_choice(const Reading& r, const fontx::Source& source,
                                                   const std::string& path,
                                                   std::optional<codes::Charset> given) {
  if (r.double_byte() || !r.holds_glyphs()) return std::nullopt;
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, source);
  if (!font) return std::nullopt;
  return fontx::choose_charset(*font, path, given);
}

void text_report(const std::string& path, const Reading& r, std::ostream& out,
                 const fontx::CharsetChoice* charset) {
  auto line = [&](const char* label, const std::string& value) {
    std::string l = std::string("  ") + label + ":";
    // Pads labels to one column, "  size:" from 7 characters to 14; a label over 11 letters would
    // be cut.
    l.resize(14, ' ');
    out << l << value << "\n";
  };
  out << path << "\n";
  line("signature", r.has_signature       ? "FONTX2"
                    : r.signature.empty() ? "none"
                                          : "none (\"" + shown(r.signature) + "\")");
  // The signature alone is not enough: a file shorter than the header has no fields to print.
  if (r.has_signature && r.size >= fontx::kSingleByteHeader) {
    line("name", name_text(r));
    line("size", std::to_string(r.width) + " x " + std::to_string(r.height) + " dots, " +
                     std::to_string(r.glyph_size()) + " bytes a glyph");
    line("code type", std::to_string(r.code_type_byte) + " (" + code_space(r) + ")");
  }
  if (charset) line("charset", charset->text());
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

}  // namespace fonttool
