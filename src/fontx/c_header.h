// A FONTX2 file as a C byte array, as embedded display libraries take their fonts.
#pragma once

#include <string>
#include <string_view>

#include "fontx/font.h"

namespace fontx {

struct CHeaderOptions {
  std::string name;        // the array's identifier
  std::string source;      // the file named in the comment
  bool is_static = false;  // "static" before both definitions (a copy in each file)
  bool progmem = false;    // "PROGMEM" after the array's name (AVR and ESP8266 flash)
};

// What the comment says of the font.
struct CHeaderFacts {
  std::string font_name;  // the 8 name bytes
  int width = 0, height = 0, code_type = 0;
  size_t blocks = 0, glyphs = 0;
};

// The header: an include guard; extern declarations and, unless NAME_DECLARATIONS_ONLY is
// defined, the definitions of NAME[] and the const NAME_size (static ones instead with
// is_static).
std::string c_header(std::string_view file_bytes, const CHeaderFacts& facts,
                     const CHeaderOptions& options);

// A C identifier from a file's base name: letters, digits and '_' kept, others '_', and a
// leading '_' before a digit (as xxd -i does); "_font" after a keyword.
std::string c_identifier(std::string_view base_name);
// Whether `name` can name the array: ASCII letters, digits and '_', not starting with a
// digit, and not a keyword of C or C++.
bool is_c_identifier(std::string_view name);
bool is_c_keyword(std::string_view name);

}  // namespace fontx
