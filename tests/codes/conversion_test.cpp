// The codes library's conversions, on whichever conversion the program is built with: this file
// is built twice, on the host's iconv (test_codes) and on the tables the web page converts
// with (test_codes_tables), so both must give what CP932, EUC-JP and the single-byte charsets
// define.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "codes/single_byte.h"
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

// A byte of each single-byte charset that tells it from the others, and the controls, which
// have no code point; every byte that has one comes back from it.
TEST(SingleByteCharsets, EachCharsetsOwnLetters) {
  const struct {
    codes::Charset charset;
    uint8_t byte;
    uint32_t point;
  } cases[] = {
      {codes::Charset::jis_x0201, 0x5C, 0x00A5},  {codes::Charset::jis_x0201, 0x7E, 0x203E},
      {codes::Charset::jis_x0201, 0xB1, 0xFF71},  {codes::Charset::jis_x0201, 0xE0, 0},
      {codes::Charset::ascii, 0x5C, 0x005C},      {codes::Charset::ascii, 0xA0, 0},
      {codes::Charset::iso8859_1, 0xE9, 0x00E9},  {codes::Charset::iso8859_2, 0xA3, 0x0141},
      {codes::Charset::iso8859_3, 0xA1, 0x0126},  {codes::Charset::iso8859_4, 0xA2, 0x0138},
      {codes::Charset::iso8859_5, 0xB6, 0x0416},  {codes::Charset::iso8859_6, 0xC7, 0x0627},
      {codes::Charset::iso8859_7, 0xC1, 0x0391},  {codes::Charset::iso8859_8, 0xE0, 0x05D0},
      {codes::Charset::iso8859_9, 0xD0, 0x011E},  {codes::Charset::iso8859_10, 0xA1, 0x0104},
      {codes::Charset::iso8859_11, 0xA1, 0x0E01}, {codes::Charset::iso8859_13, 0xA1, 0x201D},
      {codes::Charset::iso8859_14, 0xA1, 0x1E02}, {codes::Charset::iso8859_15, 0xA4, 0x20AC},
      {codes::Charset::iso8859_16, 0xAA, 0x0218}, {codes::Charset::koi8_r, 0xF6, 0x0416},
      {codes::Charset::koi8_r, 0xA4, 0x2553},     {codes::Charset::koi8_u, 0xA4, 0x0454},
      {codes::Charset::cp437, 0x80, 0x00C7},      {codes::Charset::cp437, 0xDB, 0x2588},
      {codes::Charset::cp850, 0x9B, 0x00F8},      {codes::Charset::iso8859_1, 0x85, 0},
      {codes::Charset::iso8859_1, 0x0A, 0},
  };
  for (const auto& c : cases) {
    const codes::SingleByteCodes single(c.charset);
    EXPECT_EQ(single.to_unicode(c.byte), c.point)
        << codes::charset_name(c.charset) << " " << std::hex << int{c.byte};
  }
  for (codes::Charset charset : codes::kSingleByteCharsets) {
    const codes::SingleByteCodes single(charset);
    for (unsigned b = 0; b < 256; ++b) {
      const uint32_t point = single.to_unicode(static_cast<uint8_t>(b));
      if (!point) continue;
      EXPECT_EQ(single.from_unicode(point), b) << codes::charset_name(charset) << " " << b;
    }
  }
}

// The names of a charset: as --charset takes them, and as the X11 converters end file names.
TEST(SingleByteCharsets, NamesAndFileNames) {
  EXPECT_EQ(codes::single_byte_charset("iso8859-2"), codes::Charset::iso8859_2);
  EXPECT_EQ(codes::single_byte_charset("ISO-8859-15"), codes::Charset::iso8859_15);
  EXPECT_EQ(codes::single_byte_charset("koi8-u"), codes::Charset::koi8_u);
  EXPECT_EQ(codes::single_byte_charset("JISX0201.1976-0"), codes::Charset::jis_x0201);
  EXPECT_EQ(codes::single_byte_charset("cp437"), codes::Charset::cp437);
  EXPECT_EQ(codes::single_byte_charset("ISO8859-12"), std::nullopt);
  EXPECT_EQ(codes::single_byte_charset("CP932"), std::nullopt);
  EXPECT_EQ(codes::charset_of_file_name("fonts/font8x13-ISO8859-2.fnt"), codes::Charset::iso8859_2);
  EXPECT_EQ(codes::charset_of_file_name("font6x13-KOI8-R.fnt"), codes::Charset::koi8_r);
  EXPECT_EQ(codes::charset_of_file_name("font7x14-JISX0201.1976-0.fnt"), codes::Charset::jis_x0201);
  EXPECT_EQ(codes::charset_of_file_name("FONT-ISO8859-15.FNT"), codes::Charset::iso8859_15);
  EXPECT_EQ(codes::charset_of_file_name("font10x20-ISO8859-1.fnt"), codes::Charset::iso8859_1);
  EXPECT_EQ(codes::charset_of_file_name("ISO8859-2.fnt"), std::nullopt);  // a name, no suffix
  EXPECT_EQ(codes::charset_of_file_name("ILGH16XB.FNT"), std::nullopt);
  EXPECT_EQ(codes::charset_registry(codes::Charset::koi8_r),
            (std::pair<std::string, std::string>{"KOI8", "R"}));
  EXPECT_EQ(codes::charset_registry(codes::Charset::ascii),
            (std::pair<std::string, std::string>{"ISO646.1991", "IRV"}));
}

}  // namespace
