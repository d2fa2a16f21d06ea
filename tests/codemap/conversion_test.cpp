#include "codes/conversion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "browser/code_convert.h"
#include "codes/sjis.h"

namespace kdj {
namespace {

struct Pair {
  uint16_t sjis, jis;
};

TEST(CodeConvert, KnownPairsBothWays) {
  for (Pair c :
       {Pair{0x8140, 0x2121}, Pair{0x829F, 0x2421}, Pair{0x889F, 0x3021}, Pair{0xE040, 0x5F21},
        Pair{0xEFFC, 0x7E7E}, Pair{0x817E, 0x215F}, Pair{0x8180, 0x2160}, Pair{0x9FFC, 0x5E7E}}) {
    EXPECT_EQ(lax_sjis_to_jis(c.sjis), c.jis) << std::hex << c.sjis;
    EXPECT_EQ(lax_jis_to_sjis(c.jis), c.sjis) << std::hex << c.jis;
  }
}

TEST(CodeConvert, LowByte7FHasNoJisCode) {
  for (uint16_t code : {0x817F, 0x887F, 0xE07F, 0x007F, 0xFF7F})
    EXPECT_EQ(lax_sjis_to_jis(code), 0);
}

TEST(CodeConvert, AnyInputGivesAResult) {
  // 0041h - 1Fh = 0022h, - 8100h = 7F22h, high byte doubled = FE22h, + 2100h = 1F22h.
  EXPECT_EQ(lax_sjis_to_jis(0x0041), 0x1F22);
  // j1 + 21h = 21h (odd), shifted 10h; j2 + 5Eh = 5Eh, + 1Fh = 7Dh; (10h XOR 20h) OR 80h.
  EXPECT_EQ(lax_jis_to_sjis(0x0000), 0xB07D);
  // An arithmetic shift keeps bit 7: j1 = 60h gives a = 81h, shifted C0h, XOR 20h = E0h.
  EXPECT_EQ(lax_jis_to_sjis(0x6021), 0xE09F);
}

// EUC-JP bytes of a JIS X 0208 code, converted by the host's iconv (through the codes
// library's conversions) to CP932.
class Cp932 {
 public:
  bool ok() { return euc_.available() && cp932_.available(); }
  std::optional<uint16_t> of_jis(uint16_t jis) {
    const char in[2] = {static_cast<char>((jis >> 8) | 0x80),
                        static_cast<char>((jis & 0xFF) | 0x80)};
    const long point = euc_.decode(std::string_view(in, 2));
    if (point < 0) return std::nullopt;
    const std::string out = cp932_.encode(static_cast<uint32_t>(point));
    if (out.size() != 2) return std::nullopt;
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]));
  }

 private:
  codes::Conversion euc_{codes::Charset::euc_jp}, cp932_{codes::Charset::cp932};
};

TEST(CodeConvert, AgreesWithIconvOverJisX0208) {
  Cp932 reference;
  ASSERT_TRUE(reference.ok());
  int compared = 0;
  for (uint16_t j1 = 0x21; j1 <= 0x7E; ++j1) {
    for (uint16_t j2 = 0x21; j2 <= 0x7E; ++j2) {
      const uint16_t jis = static_cast<uint16_t>(j1 << 8 | j2);
      const uint16_t sjis = lax_jis_to_sjis(jis);
      EXPECT_EQ(lax_sjis_to_jis(sjis), jis) << std::hex << jis;
      if (auto expected = reference.of_jis(jis)) {
        ++compared;
        EXPECT_EQ(sjis, *expected) << std::hex << jis;
      }
    }
  }
  // The kanji rows alone hold 6355 characters that every CP932 table knows.
  EXPECT_GT(compared, 6355);
}

// The program's arithmetic is the strict conversion on every Shift-JIS code of JIS X 0208, and
// only there: what is no code still gives a result of the arithmetic.
TEST(CodeConvert, TheProgramsArithmeticAndTheStrictConversion) {
  for (unsigned code = 0; code <= 0xFFFF; ++code) {
    const auto sjis = static_cast<uint16_t>(code);
    if (const uint16_t jis = codes::sjis_to_jis(sjis)) {
      ASSERT_EQ(lax_sjis_to_jis(sjis), jis) << code;
    }
  }
  for (uint16_t sjis : {0x0041, 0x8100, 0xF040, 0xFCFC}) {
    EXPECT_EQ(codes::sjis_to_jis(sjis), 0) << std::hex << sjis;
    EXPECT_NE(lax_sjis_to_jis(sjis), 0) << std::hex << sjis;
  }
}

TEST(ShiftBits, LeftRightAndZeroFill) {
  EXPECT_EQ(shift_bits(0x8140, 8, 1), 0x0081);
  EXPECT_EQ(shift_bits(0x0081, 8, 0), 0x8100);
  EXPECT_EQ(shift_bits(0xFFFF, 4, 1), 0x0FFF);
  EXPECT_EQ(shift_bits(0xFFFF, 4, 0), 0xFFF0);
  EXPECT_EQ(shift_bits(0x1234, 0, 1), 0x1234);
  EXPECT_EQ(shift_bits(0x1234, 16, 0), 0);
}

TEST(WordBit, TestClearSet) {
  uint16_t w = 0x0005;
  EXPECT_EQ(word_bit(w, 0, 0xFF), 1);
  EXPECT_EQ(word_bit(w, 1, -1), 0);  // -1 tests as well
  EXPECT_EQ(w, 0x0005);
  EXPECT_EQ(word_bit(w, 2, 0), 0);
  EXPECT_EQ(w, 0x0001);
  EXPECT_EQ(word_bit(w, 15, 1), 1);
  EXPECT_EQ(w, 0x8001);
  EXPECT_EQ(word_bit(w, 17, 7), 1);  // bit AND 15
  EXPECT_EQ(w, 0x8003);
}

}  // namespace
}  // namespace kdj
