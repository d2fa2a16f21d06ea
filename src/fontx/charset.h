// The charset of a single-byte font, which its file does not hold: the one the user names,
// else the one its file's name ends in (as the X11 converters name their files), else the one
// its glyphs at 80h..FFh show, else JIS X 0201, as on Japanese DOS, said to be assumed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "codes/single_byte.h"
#include "fontx/font.h"

namespace fontx {

struct CharsetChoice {
  enum class From : uint8_t { option, file_name, glyphs, assumed };
  codes::Charset charset = codes::Charset::jis_x0201;
  From from = From::assumed;
  std::string why;  // "from the file's name", "from the glyphs: ...", "assumed: ..."
  // "ISO8859-2 (from the file's name)".
  std::string text() const;
  const char* from_name() const;  // "option", "file name", "glyphs", "assumed"
};

// `given`: the charset the user named; `file_name`: the font's file name, or empty.
CharsetChoice choose_charset(const Font& font, std::string_view file_name,
                             std::optional<codes::Charset> given);

}  // namespace fontx
