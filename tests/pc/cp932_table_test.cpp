// The web build's CP932 table converts as the host's iconv does, including the bytes that
// do not convert.
#include "pc/cp932_table.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "pc/font_source.h"

namespace {

// The iconv conversion the desktop makes: what does not convert is copied a byte at a time.
std::string by_iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  std::string out;
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(*src++);
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

std::string two(int lead, int trail) {
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(Cp932Table, EveryByteAndPairDecodesAsIconv) {
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    ASSERT_EQ(pc::cp932::to_utf8(one), by_iconv("UTF-8", "CP932", one)) << b;
    for (int t = 0; t < 256; ++t)
      ASSERT_EQ(pc::cp932::to_utf8(two(b, t)), by_iconv("UTF-8", "CP932", two(b, t)))
          << b << " " << t;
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
    ASSERT_EQ(pc::cp932::from_utf8(in), by_iconv("CP932", "UTF-8", in)) << std::hex << c;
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
  for (const std::string& s : utf8)
    EXPECT_EQ(pc::cp932::from_utf8(s), by_iconv("CP932", "UTF-8", s));
  std::mt19937 random(14);
  for (int n = 0; n < 2000; ++n) {
    std::string s;
    for (int k = 0; k < 12; ++k) s += static_cast<char>(random() & 0xFF);
    ASSERT_EQ(pc::cp932::to_utf8(s), by_iconv("UTF-8", "CP932", s));
    ASSERT_EQ(pc::cp932::from_utf8(s), by_iconv("CP932", "UTF-8", s));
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
