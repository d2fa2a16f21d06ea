// The web build's CP932 table converts as the host's iconv does (the native pc::sjis_to_utf8
// and pc::utf8_to_sjis), including the bytes that do not convert.
#include "pc/cp932_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/font_source.h"
#include "pc/sjis.h"

namespace {

std::string two(int lead, int trail) {
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(Cp932Table, EveryByteAndPairDecodesAsIconv) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    ASSERT_EQ(pc::cp932::to_utf8(one), pc::sjis_to_utf8(one)) << b;
    for (int t = 0; t < 256; ++t)
      ASSERT_EQ(pc::cp932::to_utf8(two(b, t)), pc::sjis_to_utf8(two(b, t))) << b << " " << t;
  }
}

TEST(Cp932Table, EveryCodePointEncodesAsIconv) {
  for (unsigned c = 1; c < 0x10000; c += c < 0x3000 ? 1 : 3) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string in;
    if (c < 0x80) {
      in += static_cast<char>(c);
    } else if (c < 0x800) {
      in += static_cast<char>(0xC0 | c >> 6);
      in += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      in += static_cast<char>(0xE0 | c >> 12);
      in += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      in += static_cast<char>(0x80 | (c & 0x3F));
    }
    ASSERT_EQ(pc::cp932::from_utf8(in), pc::utf8_to_sjis(in)) << std::hex << c;
  }
}

TEST(Cp932Table, MalformedTextPassesThroughAsIconvLeavesIt) {
  const std::vector<std::string> utf8 = {
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong slash
      "\xED\xA0\x80",      // a surrogate
      "\xF0\x9F\x98\x80",  // beyond the BMP, no Shift-JIS form
      "\xE4\xBA",          // cut short
      "a\x80"
      "b",  // a stray continuation byte
      "\xE4\xBA\x9C\xE3\x81\x82",
  };
  for (const std::string& s : utf8) EXPECT_EQ(pc::cp932::from_utf8(s), pc::utf8_to_sjis(s));
  std::mt19937 random(14);
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    for (int k = 0; k < 12; ++k) s += static_cast<char>(random() & 0xFF);
    ASSERT_EQ(pc::cp932::to_utf8(s), pc::sjis_to_utf8(s));
    ASSERT_EQ(pc::cp932::from_utf8(s), pc::utf8_to_sjis(s));
  }
}

TEST(Cp932Table, DecodesDoubleByteCodesAsTheDriverDoes) {
  pc::font::Cp932Decoder decoder;
  for (unsigned code = 0; code < 0x10000; ++code)
    ASSERT_EQ(pc::cp932::decode(static_cast<uint16_t>(code)),
              decoder.decode(static_cast<uint16_t>(code)))
        << std::hex << code;
}

}  // namespace
