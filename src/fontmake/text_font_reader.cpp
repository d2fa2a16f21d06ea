/*
 * Turns the two text formats into a BitmapFace, with the whole text in memory. read_yaff walks the
 * lines as a small state machine, gathering font properties and YaffGlyph records, and only
 * afterwards settles coding, bearings and cell size, since these depend on labels and properties
 * from all that was read. read_hex builds its glyphs line by line, as their size follows from the
 * number of digits. Both refuse codes above FFFFh before fontx_coding chooses the coding from the
 * collected codes. The first fault ends the reading with an error and no partial face.
 */
#include "fontmake/text_font_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "codes/ascii.h"
#include "codes/utf8.h"
#include "fontmake/drawing.h"
#include "fontx/codes.h"
#include "fontx/text_formats.h"

namespace fontmake {

namespace {

using glyphs::kMaxGlyphDots;
using result::error;

std::string trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// A property's key as the format compares them: case and '-' against '_' do not matter.
std::string key_of(std::string_view key) {
  // " Shift_Up" becomes "shift-up", the spelling that the property lookups below use.
  std::string k = codes::lower(trimmed(key));
  std::replace(k.begin(), k.end(), '_', '-');
  return k;
}

// Takes off one pair of double quotes. A lone quote character stays as it is, since it cannot be
// both the opening and the closing one.
std::string unquoted(std::string s) {
  if (s.size() > 1 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
  return s;
}

// Splits at LF, CR or CRLF after dropping a UTF-8 byte order mark. The views point into `text`,
// which must outlive them. Empty lines are kept, so that index + 1 is the line number given in
// messages.
std::vector<std::string_view> lines_of(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  size_t start = 0;
  // i goes one past the last character, so a last line without a line end is still pushed.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the LF of a CRLF pair; otherwise each such line end would add an empty line and shift
    // the line numbers.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text that ends in a line end leaves one empty piece after it, which is no line.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Reads an unsigned number: decimal, 0x hexadecimal or 0o octal. Signs, spaces, an empty string
// and values over 32 bits give none.
std::optional<uint32_t> number(const std::string& s) {
  // Twelve characters at most keep v far below the limit of 64 bits, so the loop cannot overflow
  // before the 32-bit check after it.
  if (s.empty() || s.size() > 12) return std::nullopt;
  int base = 10;
  size_t at = 0;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, at = 2;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) base = 8, at = 2;
  uint64_t v = 0;
  for (; at < s.size(); ++at) {
    // Setting bit 20h turns 'A' to 'F' into lower case and leaves '0' to '9' unchanged. The 99
    // given for other characters is above every base, so they are refused.
    const char c = static_cast<char>(s[at] | 0x20);
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
    if (d >= base) return std::nullopt;
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  if (v > 0xFFFFFFFF) return std::nullopt;
  return static_cast<uint32_t>(v);
}

// A UTF-8 string of one character: its code point; none for bytes that are not one.
std::optional<uint32_t> one_character(const std::string& s) {
  // The decoded length must cover the whole string, so two characters in a row give none rather
  // than the first of them.
  const codes::Utf8Character c = codes::decode_utf8(s, 0);
  if (c.length == 0 || c.length != s.size()) return std::nullopt;
  return c.point;
}

struct Label {
  std::optional<uint32_t> code;       // a codepoint label
  bool four_digits = false;           // written with four hex digits or more (0x0041)
  std::optional<uint32_t> character;  // a character label of one code point
};

// One label (without its colon); a tag, a sequence of characters and a malformed label give
// neither a code nor a character.
Label parse_label(const std::string& text) {
  Label label;
  if (text.empty()) return label;
  // A leading digit means a code: one number, or bytes separated by commas. "0x81, 0x40" gives
  // 81h, then 81h << 8 | 40h = 8140h.
  if (text[0] >= '0' && text[0] <= '9') {
    uint32_t code = 0;
    size_t start = 0;
    int elements = 0;
    // With <=, a trailing comma yields one more, empty element, which number() refuses, so the
    // label is dropped as malformed.
    while (start <= text.size()) {
      size_t comma = text.find(',', start);
      if (comma == std::string::npos) comma = text.size();
      const std::string element = trimmed(std::string_view(text).substr(start, comma - start));
      std::optional<uint32_t> v = number(element);
      if (!v) return {};
      // Six characters are "0x" and four digits: "0x0041" marks the font as double-byte though its
      // value is below 100h, while "0x41" does not.
      if (element.size() >= 6 && (element[1] == 'x' || element[1] == 'X')) label.four_digits = true;
      code = elements ? code << 8 | (*v & 0xFF) : *v;
      if (elements && *v > 0xFF) return {};
      ++elements;
      start = comma + 1;
    }
    if (elements > 1) label.four_digits = true;  // a sequence of bytes: a double-byte code
    label.code = code;
    return label;
  }
  if ((text[0] == 'u' || text[0] == 'U') && text.size() > 2 && text[1] == '+') {
    if (text.find(',') != std::string::npos) return label;
    // The prefix makes number() read the digits as hexadecimal: u+3042 is looked up as "0x3042". A
    // value past 10FFFFh, the last Unicode code point, leaves the label without a character.
    std::optional<uint32_t> v = number("0x" + text.substr(2));
    if (v && *v <= 0x10FFFF) label.character = v;
    return label;
  }
  if (text.size() > 1 && text.front() == '\'' && text.back() == '\'') {
    label.character = one_character(text.substr(1, text.size() - 2));
    return label;
  }
  if (text.front() == '"') return label;  // a tag
  // Older files' labels: a character as it is (A, あ), a tag of ASCII letters (space).
  if (static_cast<uint8_t>(text[0]) >= 0x80 || text.size() == 1)
    label.character = one_character(text);
  return label;
}

// One glyph as written. read_yaff lets in only rows as long as the first, and bitmap_of relies on
// that when it takes the width from rows[0].
struct YaffGlyph {
  std::vector<Label> labels;
  std::vector<std::string> rows;
  bool empty = false;  // "-"
  std::map<std::string, std::string> properties;
  size_t line = 0;
};

// Gives `otherwise` for an empty value, for one that is not a number and for a magnitude over
// 100000, which keeps later sums of bearings and widths within int.
int integer_of(const std::string& value, int otherwise) {
  const std::string v = trimmed(value);
  if (v.empty()) return otherwise;
  bool negative = v[0] == '-';
  std::optional<uint32_t> n = number(negative ? v.substr(1) : v);
  if (!n || *n > 100000) return otherwise;
  return negative ? -static_cast<int>(*n) : static_cast<int>(*n);
}

// The two numbers of a pair property ("8x16", "8 16", "8, 16").
std::optional<std::pair<int, int>> pair_of(const std::string& value) {
  // All separators become spaces, then the text is cut at the first one: "8, 16" turns into "8
  // 16", and integer_of trims the space left before 16. -1 stands for a bad number, so pairs with
  // a negative number give none too.
  std::string v = value;
  for (char& c : v)
    if (c == 'x' || c == 'X' || c == ',') c = ' ';
  const size_t space = trimmed(v).find(' ');
  const std::string t = trimmed(v);
  if (space == std::string::npos) return std::nullopt;
  const int a = integer_of(t.substr(0, space), -1), b = integer_of(t.substr(space + 1), -1);
  if (a < 0 || b < 0) return std::nullopt;
  return std::make_pair(a, b);
}

std::string line_message(size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

bool glyph_row(const std::string& s) {
  return !s.empty() && s.find_first_not_of(".@") == std::string::npos;
}

// The coding of a FONTX2-coded font: single-byte, or Shift-JIS or Unicode as `encoding` says,
// else as the runs of the codes say.
FaceCoding fontx_coding(const std::vector<uint32_t>& codes, bool double_byte,
                        const std::string& encoding) {
  // Without double_byte the encoding name is not looked at.
  if (!double_byte) return FaceCoding::fontx_bytes;
  const std::string e = codes::lower(encoding);
  if (e == "unicode" || e.starts_with("iso10646") || e == "ucs-2" || e == "utf-16")
    return FaceCoding::fontx_unicode;
  if (e == "shift-jis" || e == "shift_jis" || e == "sjis" || e == "ms932" || e == "cp932" ||
      e == "windows-932" || e == "windows-31j")
    return FaceCoding::fontx_shift_jis;
  // The cast loses nothing, as both callers have refused codes above FFFFh. Sorting and dropping
  // repeats matters because the same code can come from several labels or lines, in any order.
  std::vector<uint16_t> sorted;
  for (uint32_t c : codes) sorted.push_back(static_cast<uint16_t>(c));
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return fontx::is_unicode_coded(fontx::runs_of(sorted)) ? FaceCoding::fontx_unicode
                                                         : FaceCoding::fontx_shift_jis;
}

// Packs the rows to one bit a dot, leftmost dot in the highest bit, each row padded to whole
// bytes. `left`, `right` and `shift` are the font's own values.
BitmapGlyph bitmap_of(const YaffGlyph& g, int left, int right, int shift) {
  BitmapGlyph b;
  // A glyph's property is added to the font's, not put in its place: left-bearing 1 for the font
  // and 2 for the glyph give an x_offset of 3.
  auto prop = [&](const char* key, int otherwise) {
    auto it = g.properties.find(key);
    return it == g.properties.end() ? otherwise : otherwise + integer_of(it->second, 0);
  };
  b.width = g.empty || g.rows.empty() ? 0 : static_cast<int>(g.rows[0].size());
  b.height = g.empty ? 0 : static_cast<int>(g.rows.size());
  b.x_offset = prop("left-bearing", left);
  b.y_offset = prop("shift-up", shift);
  b.advance = b.x_offset + b.width + prop("right-bearing", right);
  // A glyph 12 dots wide takes (12 + 7) / 8 = 2 bytes a row; its dot 9 is bit 80h >> 1 = 40h of
  // the second byte. An empty glyph has stride 0 and no bytes, but can still have an advance from
  // its bearings.
  const size_t stride = static_cast<size_t>((b.width + 7) / 8);
  b.rows.assign(stride * static_cast<size_t>(b.height), '\0');
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x)
      if (g.rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '@')
        b.rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] |=
            static_cast<char>(0x80 >> (x % 8));
  return b;
}

}  // namespace

FaceReading read_yaff(std::string_view text) {
  if (text.size() > kMaxTextFont) return error(FaceError::too_large, "is over 256 MiB");
  const std::vector<std::string_view> lines = lines_of(text);
  std::map<std::string, std::string> properties;
  std::vector<YaffGlyph> glyphs;
  // Each label is kept with its line number for messages. A line "name:" may be a glyph's label or
  // a property's key, and only the indented line after it tells which.
  std::vector<std::pair<std::string, size_t>> labels;  // waiting for what follows them
  // What the indented lines being read belong to.
  enum class In : uint8_t { nothing, property, glyph_rows, glyph_properties } in = In::nothing;
  std::string property;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string raw(lines[n]);
    const size_t number = n + 1;
    // Tested on the untrimmed line, so only a '#' in the first column starts a comment.
    if (raw.starts_with("#")) continue;
    const std::string line = trimmed(raw);
    // A blank line closes a glyph's rows, yet properties of that glyph may still follow it. It
    // also ends a property's value that runs over several lines.
    if (line.empty()) {
      if (in == In::glyph_rows) in = In::glyph_properties;
      if (in == In::property) in = In::nothing;
      continue;
    }
    const bool indented = raw[0] == ' ' || raw[0] == '\t';
    if (!indented) {
      if (raw.starts_with("---")) break;  // a second font of the file: only the first is read
      in = In::nothing;
      if (line.back() == ':') {
        labels.emplace_back(trimmed(line.substr(0, line.size() - 1)), number);
        continue;
      }
      // Labels must be followed by indented lines or more labels, so a "key: value" line here
      // leaves them without a glyph.
      if (!labels.empty())
        return error(FaceError::malformed,
                     line_message(labels.back().second, "a label without a glyph"));
      const size_t colon = line.find(':');
      if (colon == std::string::npos)
        return error(FaceError::malformed, line_message(number, "neither a property nor a label"));
      // Font properties on one line count only before the first glyph; later ones are passed over.
      if (glyphs.empty())
        properties[key_of(line.substr(0, colon))] = unquoted(trimmed(line.substr(colon + 1)));
      continue;
    }
    if (in == In::property) {
      properties[property] += "\n" + unquoted(line);
      continue;
    }
    if (in == In::glyph_rows && glyph_row(line)) {
      YaffGlyph& g = glyphs.back();
      // Every row is held to the length of the first, since bitmap_of indexes them all by that
      // width.
      if (line.size() != g.rows.front().size())
        return error(FaceError::malformed,
                     line_message(number, "a row of " + std::to_string(line.size()) +
                                              " dots in a glyph of " +
                                              std::to_string(g.rows.front().size())));
      if (g.rows.size() >= static_cast<size_t>(kMaxGlyphDots))
        return error(FaceError::too_large, line_message(number, "a glyph over 1024 rows"));
      g.rows.push_back(line);
      continue;
    }
    if ((in == In::glyph_rows || in == In::glyph_properties) && labels.empty()) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos)
        return error(FaceError::malformed,
                     line_message(number, "neither a row of '.' and '@' nor a property"));
      glyphs.back().properties[key_of(line.substr(0, colon))] = trimmed(line.substr(colon + 1));
      in = In::glyph_properties;
      continue;
    }
    if (labels.empty())
      return error(FaceError::malformed, line_message(number, "an indented line with no label"));
    // The first indented line after the labels decides: a row of dots or "-" starts a glyph that
    // takes all the waiting labels, anything else is the value of a property.
    if (glyph_row(line) || line == "-") {
      if (line.size() > static_cast<size_t>(kMaxGlyphDots))
        return error(FaceError::too_large, line_message(number, "a glyph over 1024 dots wide"));
      YaffGlyph g;
      g.line = labels.front().second;
      for (const auto& [label, at] : labels) g.labels.push_back(parse_label(label));
      g.empty = line == "-";
      if (!g.empty) g.rows.push_back(line);
      in = g.empty ? In::glyph_properties : In::glyph_rows;
      glyphs.push_back(std::move(g));
      labels.clear();
      continue;
    }
    // A property whose value is on the lines below its key.
    if (labels.size() != 1)
      return error(FaceError::malformed,
                   line_message(number, "neither a row of '.' and '@' nor a property's value"));
    // The one waiting label was a key after all. Further indented lines are appended to this
    // value, joined by line breaks.
    property = key_of(labels.front().first);
    properties[property] = unquoted(line);
    labels.clear();
    in = In::property;
  }
  // Reached at the end of the text or at "---"; labels still waiting there have no glyph.
  if (!labels.empty())
    return error(FaceError::malformed,
                 line_message(labels.back().second, "a label without a glyph"));
  if (glyphs.empty()) return error(FaceError::no_glyphs, "holds no glyphs");

  BitmapFace face;
  auto prop = [&](const char* key) {
    auto it = properties.find(key);
    return it == properties.end() ? std::string() : it->second;
  };
  const std::string name_bytes = prop(fontx::kYaffNameBytes);
  // Sixteen hex digits are the 8 bytes of the name, two digits a byte: "41" gives 'A'. Any other
  // length or character falls back to the name property.
  if (name_bytes.size() == 16 &&
      name_bytes.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    for (size_t i = 0; i < 16; i += 2)
      face.family += static_cast<char>(*number("0x" + name_bytes.substr(i, 2)));
  } else {
    face.family = prop("name");
  }
  const int left = integer_of(prop("left-bearing"), 0),
            right = integer_of(prop("right-bearing"), 0);
  int shift = integer_of(prop("shift-up"), 0);
  // The second number of a valid offset pair takes precedence over shift-up.
  if (auto offset = pair_of(prop("offset"))) shift = offset->second;

  std::vector<uint32_t> codes;
  // A single code label anywhere makes the whole font one of codes; character labels then no
  // longer place glyphs.
  bool four_digits = false, any_code = false;
  for (const YaffGlyph& g : glyphs)
    for (const Label& l : g.labels) {
      if (l.code) codes.push_back(*l.code), any_code = true;
      four_digits = four_digits || (l.code && l.four_digits);
    }
  const std::string encoding = prop("encoding");
  // An encoding property that is not empty makes the font double-byte even when its codes are all
  // below 100h.
  bool double_byte = four_digits || !encoding.empty();
  for (uint32_t c : codes) double_byte = double_byte || c > 0xFF;
  // Must come before fontx_coding, which cuts codes to 16 bits.
  for (uint32_t c : codes)
    if (c > 0xFFFF)
      return error(FaceError::charset,
                   "holds code " + fontx::hex(c, 6) + "; FONTX2 codes are 16 bits");
  if (any_code)
    face.coding = fontx_coding(codes, double_byte, encoding);
  else
    face.registry = "ISO10646-1";
  face.keeps_coding = any_code;
  int max_height = 0;
  for (const YaffGlyph& g : glyphs) {
    BitmapGlyph b = bitmap_of(g, left, right, shift);
    max_height = std::max(max_height, b.height);
    bool placed = false;
    // A glyph is stored once for each usable label, so one with the labels 0x41 and 0x61 appears
    // under both codes.
    for (const Label& l : g.labels) {
      std::optional<uint32_t> key = any_code ? l.code : l.character;
      if (!key) continue;
      b.encoding = static_cast<int32_t>(*key);
      face.glyphs.push_back(b);
      placed = true;
    }
    // Glyphs with only tags, or with labels of the other kind, are kept under encoding -1 instead
    // of being dropped.
    if (!placed) {
      b.encoding = -1;
      face.glyphs.push_back(std::move(b));
    }
  }
  // The height comes from the first that gives one: cell-size, raster-size, pixel-size,
  // line-height, then the tallest glyph.
  std::optional<std::pair<int, int>> cell = pair_of(prop("cell-size"));
  if (!cell || cell->second <= 0) cell = pair_of(prop("raster-size"));
  face.pixel_size = cell && cell->second > 0 ? cell->second : integer_of(prop("pixel-size"), 0);
  if (face.pixel_size <= 0) face.pixel_size = integer_of(prop("line-height"), max_height);
  // Without properties of their own, a shift-up of -2 in a cell 16 high gives descent 2 and ascent
  // 16 - 2 = 14.
  face.descent = integer_of(prop("descent"), std::max(0, -shift));
  face.ascent = integer_of(prop("ascent"), face.pixel_size - face.descent);
  if (face.pixel_size < 1 || face.pixel_size > 255)
    return error(FaceError::bad_cell, "its glyphs are " + std::to_string(face.pixel_size) +
                                          " dots high; FONTX2 holds 1 to 255");
  return FaceRead{std::move(face), {}};
}

FaceReading read_hex(std::string_view text) {
  if (text.size() > kMaxTextFont) return error(FaceError::too_large, "is over 256 MiB");
  const std::vector<std::string_view> lines = lines_of(text);
  BitmapFace face;
  std::vector<uint32_t> codes;
  bool narrow_only = true;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string line = trimmed(lines[n]);
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(':');
    // One to six digits are read, so a code such as 01F600 gets the message about 16 bits below,
    // not the one about a malformed line.
    std::optional<uint32_t> code = colon == std::string::npos || colon == 0 || colon > 6
                                       ? std::nullopt
                                       : number("0x" + line.substr(0, colon));
    if (!code)
      return error(FaceError::malformed, line_message(n + 1, "not \"XXXX:\" and hex digits"));
    if (*code > 0xFFFF)
      return error(FaceError::charset, line_message(n + 1, "code " + line.substr(0, colon) +
                                                               "; FONTX2 codes are 16 bits"));
    // Nothing is trimmed after the colon: a space there counts as a character and makes the line
    // malformed.
    const std::string digits = line.substr(colon + 1);
    if ((digits.size() != 32 && digits.size() != 64) ||
        digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
      return error(FaceError::malformed,
                   line_message(n + 1, "a glyph is 32 hex digits (8x16) or 64 (16x16), not " +
                                           std::to_string(digits.size())));
    BitmapGlyph g;
    g.encoding = static_cast<int32_t>(*code);
    // There are always 16 rows: 32 digits are 16 bytes, one a row, and 64 are 32 bytes, two a row.
    // The bytes are already packed as BitmapGlyph rows are in bitmap_of, so they go in as they
    // stand.
    g.width = g.advance = digits.size() == 32 ? 8 : 16;
    g.height = 16;
    for (size_t i = 0; i < digits.size(); i += 2)
      g.rows += static_cast<char>(*number("0x" + digits.substr(i, 2)));
    narrow_only = narrow_only && g.width == 8;
    codes.push_back(*code);
    face.glyphs.push_back(std::move(g));
  }
  if (face.glyphs.empty()) return error(FaceError::no_glyphs, "holds no glyphs");
  // One glyph 16 dots wide is enough for a double-byte font, even if all codes are below 100h.
  bool double_byte = !narrow_only;
  for (uint32_t c : codes) double_byte = double_byte || c > 0xFF;
  face.coding = fontx_coding(codes, double_byte, "");
  face.keeps_coding = true;
  face.pixel_size = face.ascent = 16;
  return FaceRead{std::move(face), {}};
}

}  // namespace fontmake
