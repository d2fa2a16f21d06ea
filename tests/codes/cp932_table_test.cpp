// The web build's tables convert as the host's iconv does (the native codes::Conversion),
// including the bytes that do not convert.
#include "codes/cp932_table.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codes/conversion.h"
#include "codes/utf8.h"

namespace {

using codes::Charset;

std::string two(int lead, int trail) {
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(Cp932Table, EveryByteAndPairDecodesAsIconv) {
  codes::Conversion iconv(Charset::cp932);
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    ASSERT_EQ(codes::tables::to_utf8(one), iconv.to_utf8(one)) << b;
    ASSERT_EQ(codes::tables::decode(Charset::cp932, one), iconv.decode(one)) << b;
    for (int t = 0; t < 256; ++t) {
      ASSERT_EQ(codes::tables::to_utf8(two(b, t)), iconv.to_utf8(two(b, t))) << b << " " << t;
      ASSERT_EQ(codes::tables::decode(Charset::cp932, two(b, t)), iconv.decode(two(b, t)))
          << b << " " << t;
    }
  }
}

TEST(Cp932Table, EveryCodePointEncodesAsIconv) {
  codes::Conversion iconv(Charset::cp932);
  for (unsigned c = 1; c < 0x10000; c += c < 0x3000 ? 1 : 3) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(codes::tables::from_utf8(codes::utf8_of(c)), iconv.from_utf8(codes::utf8_of(c)))
        << std::hex << c;
  }
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    ASSERT_EQ(codes::tables::encode(Charset::cp932, c), iconv.encode(c)) << std::hex << c;
  }
}

TEST(Cp932Table, JisX0208CodesAsEucJp) {
  codes::Conversion iconv(Charset::euc_jp);
  // JIS X 0208's two bytes, A1h..FEh each (not the half-width katakana after 8Eh).
  for (int b = 0xA1; b < 256; ++b)
    for (int t = 0x80; t < 256; ++t)
      ASSERT_EQ(codes::tables::decode(Charset::euc_jp, two(b, t)), iconv.decode(two(b, t)))
          << b << " " << t;
  for (unsigned c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes = iconv.encode(c);
    // Only JIS X 0208's codes: not JIS X 0212's three bytes or the half-width katakana.
    if (bytes.size() != 2 || static_cast<uint8_t>(bytes[0]) < 0xA1) bytes.clear();
    ASSERT_EQ(codes::tables::encode(Charset::euc_jp, c), bytes) << std::hex << c;
  }
}

TEST(Cp932Table, MalformedTextPassesThroughAsIconvLeavesIt) {
  codes::Conversion iconv(Charset::cp932);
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
  for (const std::string& s : utf8) EXPECT_EQ(codes::tables::from_utf8(s), iconv.from_utf8(s));
  std::mt19937 random(14);
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    for (int k = 0; k < 12; ++k) s += static_cast<char>(random() & 0xFF);
    ASSERT_EQ(codes::tables::to_utf8(s), iconv.to_utf8(s));
    ASSERT_EQ(codes::tables::from_utf8(s), iconv.from_utf8(s));
  }
}

}  // namespace
