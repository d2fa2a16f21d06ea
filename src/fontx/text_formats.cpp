/*
 * Writes a font out as text in two forms that share one walk: codes and glyphs are taken by the
 * same index, empty glyphs are skipped, and the optional report gathers what the text does not
 * carry. write_yaff keeps the font's name, as text or also as bytes, while write_hex refuses all
 * but two cell sizes and writes codes and rows alone.
 */
#include "fontx/text_formats.h"

#include <set>

#include "codes/ascii.h"

namespace fontx {

namespace {

std::string lower_hex(uint32_t value, int digits) {
  return codes::lower(hex(value, digits));
}

bool printable_ascii(std::string_view s) {
  // Where char is signed, bytes from 80h up are negative and fail the first test; where it is
  // unsigned they fail the second.
  for (char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The name as the name property shows it: the bytes without the blanks that pad them. Exact
// when `exact` says so (printable ASCII, no blank at the start).
std::string name_text(const std::string& name, bool& exact) {
  std::string shown = name;
  while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\0')) shown.pop_back();
  // The shown name must give the same bytes back through name_field, so a name padded in another
  // way than name_field pads is not exact. An all-blank name leaves nothing to show and is not
  // exact either.
  exact =
      !shown.empty() && printable_ascii(shown) && name_field(shown) == name && shown.front() != ' ';
  if (!exact)
    for (char& c : shown)
      if (c < 0x20 || c > 0x7E) c = '?';
  return shown;
}

std::string quoted_if_needed(const std::string& value) {
  // The empty test comes first because front() and back() need a character. A value that already
  // begins and ends with quotes gets a second pair, so that its own are not taken for the
  // wrapping.
  if (value.empty() || value.front() == ' ' || value.back() == ' ' || value.front() == ':' ||
      value.back() == ':' || value.front() == '.' || value.front() == '@' || value.front() == '#' ||
      (value.front() == '"' && value.back() == '"'))
    return '"' + value + '"';
  return value;
}

}  // namespace

std::string write_yaff(const Font& font, const TextFontOptions& options, TextFontReport* report) {
  bool exact = false;
  const std::string name = name_text(font.name, exact);
  std::string out = "yaff: 1.0.4\nname: " + quoted_if_needed(name) + "\n";
  if (!exact) {
    std::string bytes;
    for (char c : font.name) bytes += hex(static_cast<uint8_t>(c), 2);
    out += std::string(kYaffNameBytes) + ": " + bytes + "\n";
  }
  out += "spacing: character-cell\ncell-size: " + std::to_string(font.width) + "x" +
         std::to_string(font.height) + "\n";
  if (font.double_byte())
    out += std::string("encoding: ") + (options.unicode_codes ? "unicode" : "shift-jis") + "\n";
  out += "converter: kdj-font\nsource-format: FONTX2\n";
  const int digits = font.double_byte() ? 4 : 2;
  const std::vector<uint16_t> codes = font.codes();
  const size_t stride = static_cast<size_t>((font.width + 7) / 8);
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string_view glyph = font.glyph(i);
    if (glyph.empty()) continue;
    if (report && has_padding_dots(glyph, font.width)) ++report->padding_dots;
    out += "\n0x" + lower_hex(codes[i], digits) + ":\n";
    // Zero stands for no known character and writes no label, as for a single-byte font or a
    // Shift-JIS font given no code table.
    uint32_t point = 0;
    if (font.double_byte())
      point = options.unicode_codes ? codes[i]
              : options.codes       ? options.codes->from_sjis(codes[i])
                                    : 0;
    if (point) out += "u+" + lower_hex(point, 4) + ":\n";
    for (int y = 0; y < font.height; ++y) {
      out += "    ";
      // In a 12-dot row the stride is 2 bytes, and x = 10 looks at byte 1 with mask 20h. Dots past
      // the width are never visited, which is how the padding counted above is dropped.
      for (int x = 0; x < font.width; ++x)
        out +=
            static_cast<uint8_t>(glyph[static_cast<size_t>(y) * stride + x / 8]) & (0x80 >> (x % 8))
                ? '@'
                : '.';
      out += '\n';
    }
  }
  return out;
}

result::Result<std::string, HexError> write_hex(const Font& font, const TextFontOptions& options,
                                                TextFontReport* report) {
  if (font.height != 16 || (font.width != 8 && font.width != 16))
    return result::error(HexError::size,
                         "is " + std::to_string(font.width) + "x" + std::to_string(font.height) +
                             " dots; Unifont hex holds glyphs of 8x16 and 16x16 only");
  std::string out;
  const std::vector<uint16_t> codes = font.codes();
  std::set<uint32_t> written;
  for (size_t i = 0; i < codes.size(); ++i) {
    const std::string_view glyph = font.glyph(i);
    if (glyph.empty()) continue;
    uint32_t code = codes[i];
    if (options.unicode && font.double_byte() && !options.unicode_codes) {
      // Without a code table the code is 0 and the glyph is left out. left_out records the font's
      // own code, not the code point, since there may be none.
      code = options.codes ? options.codes->from_sjis(codes[i]) : 0;
      // CP932 gives some code points two codes: the first one's glyph is the point's.
      if (!code || !written.insert(code).second) {
        if (report) report->left_out.push_back(codes[i]);
        continue;
      }
    }
    if (report && has_padding_dots(glyph, font.width)) ++report->padding_dots;
    out += hex(code, code > 0xFFFF ? 6 : 4) + ":";
    const size_t stride = static_cast<size_t>((font.width + 7) / 8);
    for (size_t k = 0; k < glyph.size(); ++k) {
      uint8_t byte = static_cast<uint8_t>(glyph[k]);
      if (k % stride == stride - 1 && font.width % 8)
        byte &= static_cast<uint8_t>(0xFF00 >> (font.width % 8));
      out += hex(byte, 2);
    }
    out += '\n';
  }
  return out;
}

}  // namespace fontx
