// A text drawn in a font, as `kdj-font render` writes it and the page's preview shows it: each
// line of the text a row of cells, each character the glyph of its code in the font, or an
// empty box where the font has no glyph for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "codes/single_byte.h"
#include "codes/unicode.h"
#include "fontx/canvas.h"
#include "fontx/font.h"

namespace fontx {

// The code a font has a character under: its code point in a font coded in Unicode, its
// Shift-JIS double-byte code in a Shift-JIS font (the double-byte font of a pair: ASCII and
// half-width katakana are the single-byte font's), its byte in a single-byte font's charset
// (`charset`; without one, JIS X 0201); nullopt when the font's codes have none.
std::optional<uint16_t> code_of_character(uint32_t point, const Font& font, bool unicode_codes,
                                          codes::UnicodeCodes& codes,
                                          const codes::SingleByteCodes* charset = nullptr);

// The code points of a UTF-8 text, lines split at LF (a CR before it dropped, a last LF ending
// the last line); a byte that is no UTF-8 is U+FFFD.
std::vector<std::vector<uint32_t>> text_lines(std::string_view utf8);

struct DrawnText {
  Canvas canvas{1, 1};            // a cell a character, lines top to bottom
  std::vector<uint32_t> missing;  // each character the font lacks, once, in the text's order
};

// The charset a single-byte font's text is drawn through: the one `given`, else the one its
// file's name or its glyphs show (choose_charset); nullopt for JIS X 0201, whose ASCII half is
// drawn as ASCII (a program's backslash is its yen sign), and for double-byte fonts.
std::optional<codes::SingleByteCodes> text_charset(const Font& font, std::string_view file_name,
                                                   std::optional<codes::Charset> given);

// The lines drawn in the font: the longest line (at least one cell) wide, the lines (at least
// one) high; a character the font lacks is the outline of its cell.
DrawnText draw_text(const Font& font, bool unicode_codes, codes::UnicodeCodes& codes,
                    const std::vector<std::vector<uint32_t>>& lines,
                    const codes::SingleByteCodes* charset = nullptr);

}  // namespace fontx
