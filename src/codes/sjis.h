// Shift-JIS (CP932) codes: which bytes begin and end a double-byte character, and the
// arithmetic between Shift-JIS and JIS X 0208 codes. Every layer that reads Shift-JIS bytes
// asks here, so a text is split into characters the same way everywhere.
#pragma once

#include <cstdint>
#include <vector>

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

// The double-byte codes whose lead byte lies in first_lead..last_lead, each with every trail
// byte but `skipped_trail` (0: none), in ascending order and each known by its ordinal: the
// whole code space (81h..FCh), the JIS X 0208 grid (81h..EFh, 94 x 94 codes), the
// user-defined area (F0h..F9h).
class ShiftJisRange {
 public:
  constexpr ShiftJisRange(uint8_t first_lead = 0x81, uint8_t last_lead = 0xFC,
                          uint8_t skipped_trail = 0)
      : first_(first_lead),
        last_(last_lead),
        skipped_(is_trail_byte(skipped_trail) ? trails_below(skipped_trail) : kAllTrails) {}

  constexpr uint32_t size() const { return lead_count() * trail_count(); }
  // The code of an ordinal below size().
  constexpr uint16_t code_at(uint32_t ordinal) const {
    const uint32_t lead = lead_at(leads_below(first_) + ordinal / trail_count());
    uint32_t t = ordinal % trail_count();
    if (t >= skipped_) ++t;
    return static_cast<uint16_t>(lead << 8 | (t < 63 ? 0x40 + t : 0x80 + t - 63));
  }
  // How many of the range's codes lie below `code` (any value up to 10000h).
  constexpr uint32_t rank(uint32_t code) const {
    const uint32_t lead = code >> 8, trail = code & 0xFF;
    if (lead < first_) return 0;
    const uint32_t leads =
        leads_below(lead > last_ ? uint32_t{last_} + 1 : lead) - leads_below(first_);
    uint32_t trails = 0;
    if (lead <= last_ && is_lead_byte(static_cast<uint8_t>(lead))) {
      trails = trails_below(trail);
      if (trails > skipped_) --trails;
    }
    return leads * trail_count() + trails;
  }
  std::vector<uint16_t> codes() const {
    std::vector<uint16_t> out;
    out.reserve(size());
    for (uint32_t o = 0; o < size(); ++o) out.push_back(code_at(o));
    return out;
  }

 private:
  static constexpr uint32_t kAllTrails = 188;  // 40h..7Eh, 80h..FCh
  // Lead bytes below v (v up to 100h), trail bytes below t.
  static constexpr uint32_t leads_below(uint32_t v) {
    auto at_most = [](uint32_t a, uint32_t b) { return a < b ? a : b; };
    return at_most(v, 0xA0) - at_most(v, 0x81) + at_most(v, 0xFD) - at_most(v, 0xE0);
  }
  static constexpr uint32_t trails_below(uint32_t t) {
    auto at_most = [](uint32_t a, uint32_t b) { return a < b ? a : b; };
    return at_most(t, 0x7F) - at_most(t, 0x40) + at_most(t, 0xFD) - at_most(t, 0x80);
  }
  static constexpr uint32_t lead_at(uint32_t k) { return k < 31 ? 0x81 + k : 0xE0 + k - 31; }
  constexpr uint32_t lead_count() const {
    return first_ > last_ ? 0 : leads_below(uint32_t{last_} + 1) - leads_below(first_);
  }
  constexpr uint32_t trail_count() const { return kAllTrails - (skipped_ < kAllTrails ? 1 : 0); }

  uint8_t first_, last_;
  uint32_t skipped_;  // the skipped trail byte's index among all trail bytes, or kAllTrails
};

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
