// Fonts as text: monobit's yaff (glyphs as rows of '.' and '@' under their labels, the font's
// facts as properties) and GNU Unifont's hex (one line a glyph: the code, ':', the rows in
// hexadecimal). Written so that kdj-font convert reads the very file back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codes/unicode.h"
#include "fontx/font.h"
#include "result/result.h"

namespace fontx {

// The 8 name bytes in hexadecimal, as the yaff property fontx.name-bytes holds them.
constexpr const char* kYaffNameBytes = "fontx.name-bytes";

struct TextFontOptions {
  bool unicode_codes = false;  // the double-byte codes are Unicode code points
  codes::UnicodeCodes* codes =
      nullptr;           // yaff: a Shift-JIS font's characters (u+ labels) through it
  bool unicode = false;  // hex: a Shift-JIS font's codes as code points, through codes
};

struct TextFontReport {
  size_t padding_dots = 0;         // glyphs with dots past the width, dropped
  std::vector<uint16_t> left_out;  // hex --unicode: codes with no code point, or a repeated one
};

// The yaff text of a font: its name (and, where the name property cannot hold them exactly,
// its 8 bytes as fontx.name-bytes), its cell, its coding (encoding: shift-jis or unicode for a
// double-byte font) and every glyph in the file's order under its code (0x41, 0x8140: four
// digits in a double-byte font) and, where known, its character (u+3042).
std::string write_yaff(const Font& font, const TextFontOptions& options,
                       TextFontReport* report = nullptr);

enum class HexError : uint8_t { size };

// The Unifont hex lines of a font of 8 x 16 or 16 x 16 dots: each glyph's code (four hex
// digits: a double-byte font's codes as the file holds them, or with `unicode` a Shift-JIS
// font's code points) and its rows, 32 or 64 hex digits. Other sizes are refused.
result::Result<std::string, HexError> write_hex(const Font& font, const TextFontOptions& options,
                                                TextFontReport* report = nullptr);

}  // namespace fontx
