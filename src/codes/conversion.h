// One charset's conversions to and from Unicode, opened once and kept for the owner's life:
// the seam between the codes library and what converts. The build links one of two files:
// iconv_conversion.cpp (the host's iconv) or table_conversion.cpp (the tables made from the
// build machine's iconv, for a C library without CP932: the web page's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace codes {

enum class Charset : uint8_t { cp932, euc_jp };

class Conversion {
 public:
  explicit Conversion(Charset charset);
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // Whether single characters convert both ways.
  bool available();
  // The code point of `bytes` when they are exactly one character, else -1.
  long decode(std::string_view bytes);
  // The charset's bytes of one code point; empty when it has none.
  std::string encode(uint32_t point);
  // CP932 text to UTF-8 and back; a byte sequence that does not convert is copied through.
  std::string to_utf8(std::string_view text);
  std::string from_utf8(std::string_view utf8);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace codes
