// The codes FONTX2 files use: Shift-JIS double-byte codes, their JIS X 0208 codes, and their
// Unicode code points through iconv (CP932, or JIS X 0208 as EUC-JP).
#pragma once

#include <cstdint>

#include "fontx/font.h"

namespace fontx {

// A Shift-JIS double-byte code: lead 81h..9Fh or E0h..FCh, trail 40h..7Eh or 80h..FCh.
bool is_shift_jis_code(uint16_t code);
// A block as Shift-JIS files have them: both ends Shift-JIS codes with one lead byte.
bool is_shift_jis_block(const Block& block);

// The JIS X 0208 code (row and cell 21h..7Eh) of a Shift-JIS code, or 0 when it has none.
uint16_t sjis_to_jis(uint16_t sjis);
// The Shift-JIS code of a JIS X 0208 code, or 0 when it is not one.
uint16_t jis_to_sjis(uint16_t jis);

// The Unicode code point of a single-byte code as Japanese fonts show it: ASCII 20h..7Eh,
// half-width katakana A1h..DFh as U+FF61..U+FF9F; 0 for the rest.
uint32_t single_byte_unicode(uint8_t code);

enum class UnicodeMapping : uint8_t { cp932, jis0208 };

// Shift-JIS double-byte codes to and from Unicode. Not copyable: it owns iconv descriptors.
class UnicodeCodes {
 public:
  explicit UnicodeCodes(UnicodeMapping mapping = UnicodeMapping::cp932);
  ~UnicodeCodes();
  UnicodeCodes(const UnicodeCodes&) = delete;
  UnicodeCodes& operator=(const UnicodeCodes&) = delete;

  // False when iconv lacks the conversion (then every code maps to 0).
  bool available() const;
  // The code point of a Shift-JIS code, or 0 when it has none.
  uint32_t from_sjis(uint16_t sjis);
  // The Shift-JIS code of a code point, or 0 when it has none.
  uint16_t to_sjis(uint32_t point);

 private:
  UnicodeMapping mapping_;
  void* decode_;  // iconv_t
  void* encode_;
};

}  // namespace fontx
