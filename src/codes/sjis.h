// Shift-JIS (CP932) codes: which bytes begin and end a double-byte character, and the
// arithmetic between Shift-JIS and JIS X 0208 codes. Every layer that reads Shift-JIS bytes
// asks here, so a text is split into characters the same way everywhere.
#pragma once

#include <cstdint>

namespace codes {

// A lead byte, the first of a double-byte character: 81h..9Fh or E0h..FCh. Every other byte
// is a single-byte character.
constexpr bool is_lead_byte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// A trail byte, the second of a double-byte character: 40h..7Eh or 80h..FCh.
constexpr bool is_trail_byte(uint8_t b) {
  return b >= 0x40 && b <= 0xFC && b != 0x7F;
}

// A double-byte code (lead byte high, trail byte low) with a lead and a trail byte.
constexpr bool is_shift_jis_code(uint16_t code) {
  return is_lead_byte(static_cast<uint8_t>(code >> 8)) &&
         is_trail_byte(static_cast<uint8_t>(code & 0xFF));
}

// The JIS X 0208 code (row and cell 21h..7Eh) of a Shift-JIS code, or 0 when it has none
// (lead bytes F0h..FCh are the user-defined area, outside JIS X 0208).
constexpr uint16_t sjis_to_jis(uint16_t sjis) {
  int lead = sjis >> 8, trail = sjis & 0xFF;
  if (lead >= 0x81 && lead <= 0x9F)
    lead -= 0x81;
  else if (lead >= 0xE0 && lead <= 0xEF)
    lead -= 0xC1;
  else
    return 0;
  if (!is_trail_byte(static_cast<uint8_t>(trail))) return 0;
  int row = lead * 2 + 0x21, cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x7E;
  } else {
    cell = trail - (trail > 0x7F ? 0x20 : 0x1F);
  }
  return static_cast<uint16_t>(row << 8 | cell);
}

// The Shift-JIS code of a JIS X 0208 code, or 0 when it is not one.
constexpr uint16_t jis_to_sjis(uint16_t jis) {
  int row = jis >> 8, cell = jis & 0xFF;
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  int lead = (row - 0x21) / 2 + 0x81;
  if (lead > 0x9F) lead += 0x40;
  int trail;
  if (row % 2 == 0)
    trail = cell + 0x7E;
  else
    trail = cell + (cell >= 0x60 ? 0x20 : 0x1F);
  return static_cast<uint16_t>(lead << 8 | trail);
}

// The Unicode code point of a single-byte code as Japanese fonts show it: ASCII 20h..7Eh,
// half-width katakana A1h..DFh as U+FF61..U+FF9F; 0 for the rest.
constexpr uint32_t single_byte_unicode(uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return code;
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  return 0;
}

// The single-byte code of a code point, the other way round: 0 for what has none.
constexpr uint8_t single_byte_code(uint32_t point) {
  if (point >= 0x20 && point <= 0x7E) return static_cast<uint8_t>(point);
  if (point >= 0xFF61 && point <= 0xFF9F) return static_cast<uint8_t>(0xA1 + (point - 0xFF61));
  return 0;
}

}  // namespace codes
