/*
 * Writes a font as BDF text in which all glyphs share one cell. write_bdf first has encode_chars
 * turn the font's codes into a sorted list of encodings without repeats, each with the index of
 * its glyph, and collect what cannot be listed. It then picks the charset names, works out the
 * metrics, and writes the header, the properties and a bitmap for each listed glyph. The choice
 * between Unicode and the font's own charset must be the same in both steps, or the encodings
 * would not fit the registry named in the header.
 */
#include "fontx/bdf.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "codes/sjis.h"
#include "codes/unicode.h"

namespace fontx {

namespace {

// The XLFD and the SIZE line below spell out 75 as text, so a change here must be made there too.
constexpr int kResolution = 75;

struct Char {
  uint32_t encoding;
  size_t index;  // of the glyph
};

// Characters whose glyph is blank by nature: controls, spaces, and the invisible ones.
bool blank_by_nature(uint32_t encoding, bool unicode) {
  // Only double-byte codes are asked about, so an encoding that is not Unicode is a JIS code here.
  if (!unicode) return encoding == 0x2121;  // JIS X 0208's ideographic space
  const std::pair<uint32_t, uint32_t> ranges[] = {
      {0x0000, 0x0020}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F},
      {0x115F, 0x1160}, {0x1680, 0x1680}, {0x180B, 0x180E}, {0x2000, 0x200F},
      {0x2028, 0x202F}, {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000},
      {0x3164, 0x3164}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}};
  for (auto [low, high] : ranges)
    if (encoding >= low && encoding <= high) return true;
  return false;
}

bool blank(std::string_view glyph) {
  // An empty glyph counts as blank too.
  return glyph.find_first_not_of('\0') == std::string_view::npos;
}

// The glyphs of the font by their BDF encoding; codes that have none are left out.
std::vector<Char> encode_chars(const Font& font, const BdfOptions& o, std::vector<uint16_t>& out,
                               size_t& blank_left_out) {
  std::vector<Char> chars;
  std::optional<codes::UnicodeCodes> unicode;
  // The conversion tables are set up only for the case that uses them; an empty optional below
  // means the code is not looked up in that table.
  if (o.unicode && font.double_byte() && !o.unicode_codes) unicode.emplace(o.mapping);
  std::optional<codes::SingleByteCodes> single;
  if (o.unicode && !font.double_byte()) single.emplace(o.charset);
  std::vector<uint16_t> codes = font.codes();
  for (size_t i = 0; i < codes.size(); ++i) {
    uint16_t code = codes[i];
    uint32_t encoding = 0;
    bool has = true;
    if (!font.double_byte()) {
      encoding = single ? single->to_unicode(static_cast<uint8_t>(code)) : code;
      // In Unicode, 0 stands for "no counterpart"; without it the byte is its own encoding, and 0
      // is a valid one.
      has = !o.unicode || encoding != 0;
    } else if (o.unicode_codes) {
      encoding = code;
      // FFFFh and the surrogates D800h..DFFFh are not characters, so they cannot be listed as
      // such.
      has = code != 0xFFFF && !(code >= 0xD800 && code <= 0xDFFF);
    } else {
      // The ideographic space, 8140h in Shift_JIS, becomes 3000h in Unicode and 2121h in JIS.
      encoding = unicode ? unicode->from_sjis(code) : codes::sjis_to_jis(code);
      has = encoding != 0;
    }
    if (!has) {
      out.push_back(code);
      continue;
    }
    // Done before repeats are dropped, so that a blank glyph cannot win over a drawn one of the
    // same encoding. These glyphs are only counted; their codes do not go to `out`.
    if (font.double_byte() && !o.keep_blank && blank(font.glyph(i)) &&
        !blank_by_nature(encoding, o.unicode || o.unicode_codes)) {
      ++blank_left_out;
      continue;
    }
    chars.push_back({encoding, i});
  }
  // A repeated code or a second code of one character: the first wins.
  std::stable_sort(chars.begin(), chars.end(),
                   [](const Char& a, const Char& b) { return a.encoding < b.encoding; });
  // Sorting has put equal encodings side by side, so a look at the last one kept is enough. The
  // sort is stable: if glyphs 3 and 9 share an encoding, 3 is kept and the code of 9 is reported.
  std::vector<Char> unique;
  for (const Char& c : chars) {
    if (!unique.empty() && unique.back().encoding == c.encoding)
      out.push_back(codes[c.index]);
    else
      unique.push_back(c);
  }
  // Codes without a counterpart came first and repeats after them in order of encoding; this puts
  // the whole list in order of code.
  std::sort(out.begin(), out.end());
  return unique;
}

}  // namespace

std::string family_name(const std::string& name_field) {
  std::string name;
  for (char c : name_field) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b > 0x7E) continue;
    // '-' separates the fields of an XLFD and '"' ends a BDF string, so either would break the
    // lines built from this name: "GOTH-16" becomes "GOTH_16".
    name += (c == '-' || c == '*' || c == '?' || c == '"' || c == ',') ? '_' : c;
  }
  size_t first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
  // Reached for an empty name, one of blanks only, and one with no printable ASCII at all.
  if (first == std::string::npos) return "Unnamed";
  return name.substr(first, last - first + 1);
}

Bdf write_bdf(const Font& font, const BdfOptions& o) {
  Bdf bdf;
  std::vector<Char> chars = encode_chars(font, o, bdf.left_out, bdf.blank_left_out);
  const int w = font.width, h = font.height, descent = o.descent;
  std::string registry, encoding, startchar_prefix;
  uint32_t default_char = 0;
  if (o.unicode || o.unicode_codes) {
    registry = "ISO10646";
    encoding = "1";
    default_char = font.double_byte() ? 0x3000 : 0x20;
  } else if (font.double_byte()) {
    registry = "JISX0208.1983";
    encoding = "0";
    default_char = 0x2121;
  } else {
    std::tie(registry, encoding) = codes::charset_registry(o.charset);
    default_char = 0x20;
  }
  bdf.charset = registry + "-" + encoding;
  // DEFAULT_CHAR may only name a character that the file has, and the font may lack the space.
  bool has_default = std::any_of(chars.begin(), chars.end(),
                                 [&](const Char& c) { return c.encoding == default_char; });

  // In tenths of a point: 16 dots give 153.6, rounded to 154. With a width of 8, SWIDTH is then
  // 5760000 / 11550, rounded to 499. A height of 0 would make that divisor 0.
  const int point_size = static_cast<int>(std::lround(h * 720.0 / kResolution));
  // SWIDTH = DWIDTH / ((P / 1000) * (R / 72)), P the point size in points.
  const long swidth = std::lround(w * 1000.0 * 72.0 * 10.0 / (point_size * kResolution));
  const std::string family = family_name(font.name);
  // These fields repeat values of the properties below, so the two must change together. The
  // average width is in tenths of a dot: 80 for 8 dots.
  const std::string xlfd = "-FONTX2-" + family + "-Medium-R-Normal--" + std::to_string(h) + "-" +
                           std::to_string(point_size) + "-75-75-C-" + std::to_string(w * 10) + "-" +
                           registry + "-" + encoding;
  // The last number is the cell's lower edge against the baseline: an 8 x 16 font with descent 2
  // has "8 16 0 -2".
  const std::string bbx =
      std::to_string(w) + " " + std::to_string(h) + " 0 " + std::to_string(-descent);

  std::vector<std::pair<std::string, std::string>> properties = {
      {"FONTNAME_REGISTRY", "\"\""},
      {"FOUNDRY", "\"FONTX2\""},
      {"FAMILY_NAME", "\"" + family + "\""},
      {"WEIGHT_NAME", "\"Medium\""},
      {"SLANT", "\"R\""},
      {"SETWIDTH_NAME", "\"Normal\""},
      {"ADD_STYLE_NAME", "\"\""},
      {"PIXEL_SIZE", std::to_string(h)},
      {"POINT_SIZE", std::to_string(point_size)},
      {"RESOLUTION_X", std::to_string(kResolution)},
      {"RESOLUTION_Y", std::to_string(kResolution)},
      {"SPACING", "\"C\""},
      {"AVERAGE_WIDTH", std::to_string(w * 10)},
      {"CHARSET_REGISTRY", "\"" + registry + "\""},
      {"CHARSET_ENCODING", "\"" + encoding + "\""},
  };
  if (has_default) properties.push_back({"DEFAULT_CHAR", std::to_string(default_char)});
  // Ascent and descent always add up to the height: 14 and 2 for 16 dots.
  properties.push_back({"FONT_ASCENT", std::to_string(h - descent)});
  properties.push_back({"FONT_DESCENT", std::to_string(descent)});

  std::string& t = bdf.text;
  const size_t stride = static_cast<size_t>((w + 7) / 8);
  // An estimate that saves reallocations; the text may grow past it.
  t.reserve(512 + chars.size() * (96 + static_cast<size_t>(h) * (2 * stride + 1)));
  t += "STARTFONT 2.1\nFONT " + xlfd + "\nSIZE " + std::to_string(h) + " 75 75\n";
  // The count comes from the list itself, so a property added above needs no other change.
  t += "FONTBOUNDINGBOX " + bbx + "\nSTARTPROPERTIES " + std::to_string(properties.size()) + "\n";
  for (const auto& [key, value] : properties) t += key + " " + value + "\n";
  t += "ENDPROPERTIES\nCHARS " + std::to_string(chars.size()) + "\n";

  const std::string metrics = "SWIDTH " + std::to_string(swidth) + " 0\nDWIDTH " +
                              std::to_string(w) + " 0\nBBX " + bbx + "\nBITMAP\n";
  // The dots past the width in each row's last byte are not part of the glyph.
  const uint8_t last_mask =
      static_cast<uint8_t>(0xFF00 >> (w - 8 * (static_cast<int>(stride) - 1)));
  static const char digits[] = "0123456789ABCDEF";
  // Each row takes two digits a byte and a line end. The buffer is filled anew for every glyph,
  // and the loops below write exactly its size.
  std::string bitmap(static_cast<size_t>(h) * (2 * stride + 1), '\0');  // one glyph's rows
  for (const Char& c : chars) {
    t += "STARTCHAR ";
    if (o.unicode || o.unicode_codes) t += "uni";
    // The name has the encoding in hexadecimal and the ENCODING line in decimal: uni3042 goes with
    // 12354.
    t += hex(c.encoding, c.encoding > 0xFFFF ? 6 : 4);
    t += "\nENCODING ";
    t += std::to_string(c.encoding);
    t += '\n';
    t += metrics;
    std::string_view g = font.glyph(c.index);
    // Counted on the font's own bytes, because the mask below removes these dots from the output.
    if (has_padding_dots(g, w)) ++bdf.padding_dots;
    char* at = bitmap.data();
    for (int row = 0; row < h; ++row) {
      for (size_t b = 0; b < stride; ++b) {
        // An empty glyph has no bytes to index; it is written as rows of zeros.
        uint8_t v = g.empty() ? 0 : static_cast<uint8_t>(g[static_cast<size_t>(row) * stride + b]);
        // With a width of 12 the mask is F0h, which keeps the upper four dots of the second byte;
        // with a width of 8 it is FFh.
        if (b + 1 == stride) v &= last_mask;
        *at++ = digits[v >> 4];
        *at++ = digits[v & 0xF];
      }
      *at++ = '\n';
    }
    t.append(bitmap.data(), static_cast<size_t>(at - bitmap.data()));
    t += "ENDCHAR\n";
  }
  t += "ENDFONT\n";
  bdf.chars = chars.size();
  return bdf;
}

}  // namespace fontx
