// The codes library's conversions, on whichever conversion the program is built with: this file
// is built twice, on the host's iconv (test_codes) and on the tables the web page converts
// with (test_codes_tables), so both must give what CP932 and EUC-JP define.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codes/text.h"
#include "codes/unicode.h"

namespace {

struct Code {
  uint16_t sjis;
  uint32_t point;
};

TEST(UnicodeCodes, Cp932DoubleByteCodes) {
  codes::UnicodeCodes cp932;
  ASSERT_TRUE(cp932.available());
  for (Code c : {Code{0x82A0, 0x3042},     // あ
                 Code{0x889F, 0x4E9C},     // 亜
                 Code{0x8160, 0xFF5E},     // ～: CP932's, not the WAVE DASH of JIS
                 Code{0x815F, 0xFF3C},     // ＼
                 Code{0x8740, 0x2460},     // ①, NEC's row 13
                 Code{0xED40, 0x7E8A},     // 纊, NEC's selection of IBM's extensions
                 Code{0xFA40, 0x2170},     // ⅰ, IBM's extensions
                 Code{0xF040, 0xE000}}) {  // the user-defined area
    EXPECT_EQ(cp932.from_sjis(c.sjis), c.point) << std::hex << c.sjis;
  }
  // No double-byte character: a single byte, a trail byte of 7Fh, an unassigned code.
  for (uint16_t sjis : {0x0041, 0x00B1, 0x817F, 0x8100, 0x82F2, 0x8540, 0xFFFF})
    EXPECT_EQ(cp932.from_sjis(sjis), 0u) << std::hex << sjis;
}

TEST(UnicodeCodes, Cp932CodePoints) {
  codes::UnicodeCodes cp932;
  for (Code c : {Code{0x82A0, 0x3042}, Code{0x8160, 0xFF5E},
                 Code{0x8160, 0x301C},                           // the WAVE DASH is CP932's ～ too
                 Code{0x8161, 0x2225},                           // ∥, and ‖ below
                 Code{0x8161, 0x2016}, Code{0xFA5C, 0x7E8A}}) {  // IBM's code, not NEC's ED40h
    EXPECT_EQ(cp932.to_sjis(c.point), c.sjis) << std::hex << c.point;
  }
  // Single-byte characters (A, ｱ), none at all, and what is no code point.
  for (uint32_t point : {0x41u, 0xFF71u, 0x1F600u, 0u, 0x110000u})
    EXPECT_EQ(cp932.to_sjis(point), 0) << std::hex << point;
}

TEST(UnicodeCodes, JisX0208AsEucJpHasIt) {
  codes::UnicodeCodes jis(codes::Mapping::jis0208);
  ASSERT_TRUE(jis.available());
  for (Code c : {Code{0x82A0, 0x3042}, Code{0x8160, 0x301C}, Code{0x8161, 0x2016},
                 Code{0x817C, 0x2212}, Code{0x81CA, 0x00AC}, Code{0xEAA4, 0x7199}}) {
    EXPECT_EQ(jis.from_sjis(c.sjis), c.point) << std::hex << c.sjis;
    EXPECT_EQ(jis.to_sjis(c.point), c.sjis) << std::hex << c.point;
  }
  // Outside JIS X 0208: NEC's row 13, IBM's extensions, the user-defined area; and a code
  // point EUC-JP has only in JIS X 0212 (FULLWIDTH TILDE).
  for (uint16_t sjis : {0x8740, 0xED40, 0xFA40, 0xF040, 0x82F2})
    EXPECT_EQ(jis.from_sjis(sjis), 0u) << std::hex << sjis;
  EXPECT_EQ(jis.to_sjis(0xFF5E), 0);
  EXPECT_EQ(jis.to_sjis(0x2460), 0);
}

TEST(ShiftJisText, ToUtf8PassesWhatDoesNotConvert) {
  const codes::ShiftJisText text;
  EXPECT_EQ(text.to_utf8("FONT\x82\xA0.FNT"), "FONTあ.FNT");
  EXPECT_EQ(text.to_utf8("\xB1\xB2"), "ｱｲ");
  // A lead byte with no character after it: at the end, and before a byte no trail.
  EXPECT_EQ(text.to_utf8("A\x82"), "A\x82");
  EXPECT_EQ(text.to_utf8("\x85\x40Z"), "\x85@Z");
  EXPECT_EQ(text.to_utf8(""), "");
}

TEST(ShiftJisText, ToSjisPassesWhatHasNoForm) {
  const codes::ShiftJisText text;
  EXPECT_EQ(text.to_sjis("FONTあ.FNT"), "FONT\x82\xA0.FNT");
  EXPECT_EQ(text.to_sjis("ｱ"), "\xB1");
  EXPECT_EQ(text.to_sjis("a😀b"), "a😀b");
  EXPECT_EQ(text.to_sjis("\xE4\xBA"), "\xE4\xBA");  // cut short
  // Each text starts afresh: a failure before leaves nothing behind.
  EXPECT_EQ(text.to_sjis("亜"), "\x88\x9F");
}

}  // namespace
