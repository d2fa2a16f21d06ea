// Shift-JIS double-byte codes and Unicode code points, through CP932 or through JIS X 0208
// (as EUC-JP has it), with the conversion kept for the object's life.
#pragma once

#include <cstdint>
#include <memory>

namespace codes {

class Conversion;

enum class Mapping : uint8_t { cp932, jis0208 };

class UnicodeCodes {
 public:
  explicit UnicodeCodes(Mapping mapping = Mapping::cp932);
  ~UnicodeCodes();
  UnicodeCodes(const UnicodeCodes&) = delete;
  UnicodeCodes& operator=(const UnicodeCodes&) = delete;

  // False when the conversion is missing (then every code maps to 0).
  bool available() const;
  // The code point of a Shift-JIS code, or 0 when it has none.
  uint32_t from_sjis(uint16_t sjis);
  // The Shift-JIS code of a code point, or 0 when it has none.
  uint16_t to_sjis(uint32_t point);

 private:
  Mapping mapping_;
  std::unique_ptr<Conversion> conversion_;
};

}  // namespace codes
