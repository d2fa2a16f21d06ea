/*
 * Draws text as a grid of font cells. text_lines turns UTF-8 into rows of code points,
 * text_charset picks the charset for a single-byte font, and draw_text takes the results of both,
 * asking code_of_character for each point's code and the font for that code's glyph. A point
 * without a code, a code the font does not hold and an empty glyph all end as the same outlined
 * cell.
 */
#include "fontx/text_drawing.h"

#include <algorithm>
#include <string>

#include "codes/sjis.h"
#include "codes/unicode.h"
#include "codes/utf8.h"
#include "fontx/charset.h"

namespace fontx {

std::optional<uint16_t> code_of_character(uint32_t point, const Font& font, bool unicode_codes,
                                          codes::UnicodeCodes& codes,
                                          const codes::SingleByteCodes* charset) {
  if (!font.double_byte()) {
    if (charset) return charset->from_unicode(point);
    const uint8_t code = codes::single_byte_code(point);
    if (!code) return std::nullopt;
    return code;
  }
  if (unicode_codes) {
    // Without this test the cast would keep only the low 16 bits, and U+10041 would be drawn as
    // the glyph of 0041h, the letter A.
    if (point > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(point);
  }
  const uint16_t sjis = codes.to_sjis(point);
  if (!sjis) return std::nullopt;
  return sjis;
}

std::vector<std::vector<uint32_t>> text_lines(std::string_view utf8) {
  // Starting with one line keeps back() valid from the first character on, and makes an empty text
  // one empty line.
  std::vector<std::vector<uint32_t>> lines(1);
  size_t i = 0;
  while (i < utf8.size()) {
    // A byte that begins no character is drawn as U+FFFD.
    const codes::Utf8Character c = codes::decode_utf8(utf8, i);
    const char32_t point = c.length == 0 ? 0xFFFD : c.point;
    i += std::max<size_t>(c.length, 1);
    if (point == '\n') {
      // The CR of a CR LF pair has already been stored as a character when the LF is met, so it is
      // taken back here; a CR with no LF after it stays in the line.
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      if (i < utf8.size()) lines.emplace_back();
      continue;
    }
    lines.back().push_back(point);
  }
  return lines;
}

std::optional<codes::SingleByteCodes> text_charset(const Font& font, std::string_view file_name,
                                                   std::optional<codes::Charset> given) {
  if (font.double_byte()) return std::nullopt;
  const codes::Charset charset = choose_charset(font, file_name, given).charset;
  if (charset == codes::Charset::jis_x0201) return std::nullopt;
  return codes::SingleByteCodes(charset);
}

DrawnText draw_text(const Font& font, bool unicode_codes, codes::UnicodeCodes& codes,
                    const std::vector<std::vector<uint32_t>>& lines,
                    const codes::SingleByteCodes* charset) {
  size_t columns = 1;
  for (const auto& line : lines) columns = std::max(columns, line.size());
  DrawnText drawn;
  drawn.canvas = Canvas(static_cast<int>(columns) * font.width,
                        static_cast<int>(std::max<size_t>(lines.size(), 1)) * font.height);
  for (size_t row = 0; row < lines.size(); ++row) {
    for (size_t column = 0; column < lines[row].size(); ++column) {
      const uint32_t point = lines[row][column];
      const int x = static_cast<int>(column) * font.width;
      const int y = static_cast<int>(row) * font.height;
      const std::optional<uint16_t> code =
          code_of_character(point, font, unicode_codes, codes, charset);
      const std::optional<size_t> index = code ? font.index_of(*code) : std::nullopt;
      if (index && !font.glyph(*index).empty()) {
        drawn.canvas.pattern(x, y, font.width, font.height, font.glyph(*index));
        continue;
      }
      drawn.canvas.box(x, y, font.width, font.height);
      // The search keeps the list in the text's order: a character that is missing five times gets
      // five boxes but one entry.
      if (std::find(drawn.missing.begin(), drawn.missing.end(), point) == drawn.missing.end())
        drawn.missing.push_back(point);
    }
  }
  return drawn;
}

}  // namespace fontx
