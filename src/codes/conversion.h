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

// CP932 and EUC-JP (text and double-byte codes), and the charsets of single-byte fonts
// (single_byte.h).
enum class Charset : uint8_t {
  cp932,
  euc_jp,
  jis_x0201,
  ascii,
  iso8859_1,
  iso8859_2,
  iso8859_3,
  iso8859_4,
  iso8859_5,
  iso8859_6,
  iso8859_7,
  iso8859_8,
  iso8859_9,
  iso8859_10,
  iso8859_11,
  iso8859_13,
  iso8859_14,
  iso8859_15,
  iso8859_16,
  koi8_r,
  koi8_u,
  cp437,
  cp850,
};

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
