#include "fontx/c_header.h"

#include <string>

namespace fontx {

namespace {

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The keywords of C (C23) and C++ (C++23), alternative tokens included, each between blanks:
// none can name the array.
constexpr std::string_view kKeywords =
    " _Alignas _Alignof _Atomic _BitInt _Bool _Complex _Decimal128 _Decimal32 _Decimal64 _Generic "
    "_Imaginary _Noreturn _Static_assert _Thread_local alignas alignof and and_eq asm auto bitand "
    "bitor bool break case catch char char16_t char32_t char8_t class co_await co_return co_yield "
    "compl concept const const_cast consteval constexpr constinit continue decltype default "
    "delete do double dynamic_cast else enum explicit export extern false float for friend goto "
    "if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq "
    "private protected public register reinterpret_cast requires restrict return short signed "
    "sizeof static static_assert static_cast struct switch template this thread_local throw true "
    "try typedef typeid typename typeof typeof_unqual union unsigned using virtual void volatile "
    "wchar_t while xor xor_eq ";

// Comment text: printable ASCII, with "/*" and "*/" broken up, so that neither the comment
// ends early nor -Wcomment finds a comment opened inside it.
std::string comment_safe(std::string_view text) {
  std::string out;
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    char shown = b >= 0x20 && b < 0x7F ? c : '?';
    if (!out.empty() &&
        ((shown == '/' && out.back() == '*') || (shown == '*' && out.back() == '/')))
      out += ' ';
    out += shown;
  }
  return out;
}

}  // namespace

bool is_c_keyword(std::string_view name) {
  return !name.empty() && name.find(' ') == std::string_view::npos &&
         kKeywords.find(" " + std::string(name) + " ") != std::string_view::npos;
}

std::string c_identifier(std::string_view base_name) {
  std::string id;
  for (char c : base_name) id += word_char(c) ? c : '_';
  if (id.empty() || (id[0] >= '0' && id[0] <= '9')) id.insert(0, "_");
  if (is_c_keyword(id)) id += "_font";
  return id;
}

bool is_c_identifier(std::string_view name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9') || is_c_keyword(name)) return false;
  for (char c : name)
    if (!word_char(c)) return false;
  return true;
}

std::string c_header(std::string_view bytes, const CHeaderFacts& f, const CHeaderOptions& o) {
  std::string name = f.font_name;
  size_t end = name.find_last_not_of(std::string(" \0", 2));
  name.resize(end == std::string::npos ? 0 : end + 1);
  std::string t = "/* " + comment_safe(o.source) + ": FONTX2 font \"" + comment_safe(name) +
                  "\", " + std::to_string(f.width) + " x " + std::to_string(f.height) +
                  " dots, code type " + std::to_string(f.code_type) +
                  (f.code_type == 0 ? " (single-byte)" : " (double-byte)");
  if (f.code_type != 0) t += ", " + count_of(f.blocks, "block", "blocks");
  t += ", " + count_of(f.glyphs, "glyph", "glyphs") + ". */\n";
  // The definitions are made once in a program: by the one file that includes the header
  // plainly; the others take the declarations alone (or, static, each file has a copy).
  const std::string only = o.name + "_DECLARATIONS_ONLY";
  if (o.is_static)
    t += "/* Static: each C file that includes this header has a copy of its own. */\n";
  else
    t += "/* Include this header plainly in one C file of a program, which defines the array;\n"
         "   in the others after #define " +
         only +
         ", which leaves the declarations only\n"
         "   (or export it with --static: a copy in each file). */\n";
  const std::string guard = "KDJ_FONTX2_" + o.name + "_H";
  t += "#ifndef " + guard + "\n#define " + guard + "\n";
  if (o.progmem)
    // PROGMEM puts the array in flash where <avr/pgmspace.h> declares it (AVR, and ESP8266's
    // Arduino core); elsewhere it means nothing, so the header compiles on its own.
    t += "#if defined(__AVR__) || defined(ESP8266)\n#include <avr/pgmspace.h>\n#endif\n"
         "#ifndef PROGMEM\n#define PROGMEM\n#endif\n";
  const std::string storage = o.is_static ? "static " : "";
  const std::string array = "const unsigned char " + o.name + "[]" + (o.progmem ? " PROGMEM" : "");
  if (!o.is_static)
    t += "extern " + array + ";\nextern const unsigned int " + o.name + "_size;\n#ifndef " + only +
         "\n";
  t += storage + array + " = {\n";
  static const char digits[] = "0123456789abcdef";
  // Each byte is "0x" and two digits and a separator ("," with a blank or a line end), and
  // each line of 12 starts with two blanks.
  const size_t start = t.size();
  t.resize(start + bytes.size() * 6 + (bytes.size() + 11) / 12 * 2);
  char* at = t.data() + start;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 12 == 0) {
      *at++ = ' ';
      *at++ = ' ';
    }
    uint8_t b = static_cast<uint8_t>(bytes[i]);
    *at++ = '0';
    *at++ = 'x';
    *at++ = digits[b >> 4];
    *at++ = digits[b & 0xF];
    if (i + 1 == bytes.size()) {
      *at++ = '\n';
    } else if (i % 12 == 11) {
      *at++ = ',';
      *at++ = '\n';
    } else {
      *at++ = ',';
      *at++ = ' ';
    }
  }
  t.resize(static_cast<size_t>(at - t.data()));
  t += "};\n" + storage + "const unsigned int " + o.name +
       "_size = " + std::to_string(bytes.size()) + ";\n";
  if (!o.is_static) t += "#endif\n";
  t += "#endif\n";
  return t;
}

}  // namespace fontx
