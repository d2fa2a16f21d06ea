// BDF 2.1 export, as the X11 Japanese bitmap fonts have it: one character cell for every
// glyph, a single-byte font's charset (JIS X 0201, ISO 8859, KOI8...), JIS X 0208, or
// ISO 10646.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codes/single_byte.h"
#include "codes/unicode.h"
#include "fontx/font.h"

namespace fontx {

struct BdfOptions {
  bool unicode = false;  // export as ISO10646-1
  codes::Mapping mapping = codes::Mapping::cp932;
  bool unicode_codes = false;  // the font's double-byte codes are Unicode code points already
  // A single-byte font's charset: its CHARSET_REGISTRY and ENCODING, and with `unicode` the
  // code point of each byte.
  codes::Charset charset = codes::Charset::jis_x0201;
  int descent = 2;  // dots below the baseline, 0..height
  // Blank glyphs of double-byte codes are listed too. Without it they are left out but for
  // spaces and controls: such a glyph is a gap filler or a character the font lacks.
  bool keep_blank = false;
};

struct Bdf {
  std::string text;
  std::string charset;  // e.g. "JISX0208.1983-0"
  size_t chars = 0;
  std::vector<uint16_t> left_out;  // codes with no counterpart in the charset, or repeats
  size_t blank_left_out = 0;       // blank glyphs left out (see keep_blank)
  size_t padding_dots = 0;         // glyphs with dots past the width, which BDF rows drop
};

// The BDF of a font whose size is 1..255 dots (check descent against the height first).
Bdf write_bdf(const Font& font, const BdfOptions& options);

// The family name the font's name gives in an XLFD: printable ASCII with '-' and the
// wildcard and quote characters replaced by '_', or "Unnamed".
std::string family_name(const std::string& name_field);

}  // namespace fontx
