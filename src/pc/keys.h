// The PC's keys as the program reads them: a key with a character code is that byte; an
// extended key (INT 16h gives AL 00h) is 00h followed by its scan code (AH, scan code set
// 1). A double-byte character is typed as two keys, its lead and then its trail byte.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "codes/text.h"
#include "pc/bytes.h"

namespace pc::key {

inline Bytes extended(uint8_t scan) {
  return Bytes{'\0', static_cast<char>(scan)};
}

inline const Bytes enter = "\r";
inline const Bytes esc = "\x1B";
inline const Bytes tab = "\t";
inline const Bytes backspace = "\b";
inline const Bytes space = " ";

inline const Bytes shift_tab = extended(0x0F);
inline const Bytes f1 = extended(0x3B);
inline const Bytes f2 = extended(0x3C);
inline const Bytes f3 = extended(0x3D);
inline const Bytes f4 = extended(0x3E);
inline const Bytes f5 = extended(0x3F);
inline const Bytes f6 = extended(0x40);
inline const Bytes f7 = extended(0x41);
inline const Bytes f8 = extended(0x42);
inline const Bytes f9 = extended(0x43);
inline const Bytes f10 = extended(0x44);
inline const Bytes home = extended(0x47);
inline const Bytes up = extended(0x48);
inline const Bytes pg_up = extended(0x49);
inline const Bytes left = extended(0x4B);
inline const Bytes right = extended(0x4D);
inline const Bytes end = extended(0x4F);
inline const Bytes down = extended(0x50);
inline const Bytes pg_dn = extended(0x51);
inline const Bytes ins = extended(0x52);
inline const Bytes del = extended(0x53);

// Ctrl with a letter (either case) or with [, \ or ]: the ASCII control code.
constexpr char ctrl(char c) {
  return static_cast<char>((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) - '@');
}

// One character of a text and the keys that type it.
struct CharacterKeys {
  enum class Fault : uint8_t {
    none,
    not_utf8,      // a byte that begins no character (one byte is taken)
    no_shift_jis,  // a character with no single- or double-byte Shift-JIS form
  };
  std::string_view character;  // its UTF-8 bytes
  Fault fault = Fault::none;
  std::vector<Bytes> keys;  // empty with a fault
};

// A UTF-8 text a character at a time: ASCII one key each (control codes too), half-width
// katakana one key, a JIS X 0208 character its lead and trail byte. What a character that
// types nothing means is the caller's. `text` converts, kept by the caller.
std::vector<CharacterKeys> character_keys(const codes::ShiftJisText& text, std::string_view utf8);

}  // namespace pc::key
