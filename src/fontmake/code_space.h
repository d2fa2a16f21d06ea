// The codes a new font holds, from the user's words: named code spaces (ascii, jisx0201, latin1;
// jis0208, nonkanji, level1, level2, grid), hexadecimal ranges, and the characters of a text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codes/unicode.h"
#include "result/result.h"

namespace fontmake {

// One glyph to make: its code in the file and the character it shows.
struct Wanted {
  uint16_t code = 0;     // in the file: single-byte, Shift-JIS or Unicode
  uint16_t sjis = 0;     // the Shift-JIS code (JIS X 0201 byte for single-byte), or 0
  uint32_t unicode = 0;  // the code point, or 0 (undefined codes of the grid)
  bool operator==(const Wanted&) const = default;
};

enum class Coding : uint8_t { single_byte, shift_jis, unicode };

struct CodeSpace {
  Coding coding = Coding::shift_jis;
  // ascii or latin1: 20h..7Eh are ASCII, so JIS X 0201 fonts (JIS-Roman, a yen sign at 5Ch)
  // draw none of them.
  bool ascii = false;
  std::vector<Wanted> wanted;  // ascending codes, each once
  // Characters of a text that the file's code cannot hold (no Shift-JIS code, or single-byte
  // characters in a double-byte font), and how many such code points the text has.
  std::vector<uint32_t> left_out;
};

struct CodeRequest {
  std::string spec;                     // "jis0208,8140-84BE"; empty: the text alone
  std::vector<std::string> text_files;  // already read, UTF-8
  bool unicode = false;                 // the double-byte codes are code points
};

// Why a request names no code space.
enum class CodeError : uint8_t {
  mixed,                // single-byte and double-byte codes together
  unicode_single_byte,  // --unicode with single-byte codes
  no_codes,             // neither codes nor a text
  bad_points,           // a range of code points that is not one
  bad_range,            // a range of hexadecimal codes that is not one
  unknown,              // a word that names no codes
  not_utf8,             // a text that is not UTF-8
};

// The code space; the error's message says which word is wrong.
result::Result<CodeSpace, CodeError> parse_codes(const CodeRequest& request,
                                                 codes::UnicodeCodes& codes);

// Whether a spec names single-byte codes (ascii, jisx0201, latin1 or 2-digit ranges).
bool names_single_byte(std::string_view spec);

// Every code of the full Shift-JIS grid (lead bytes 81h..9Fh and E0h..EFh), ascending.
std::vector<uint16_t> shift_jis_grid();

// The code points of a UTF-8 text, each once, ascending; false when it is not UTF-8.
bool text_characters(std::string_view utf8, std::vector<uint32_t>& points);

}  // namespace fontmake
