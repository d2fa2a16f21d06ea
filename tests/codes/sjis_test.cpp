// Shift-JIS's byte tests and the strict JIS X 0208 arithmetic.
#include "codes/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShiftJisBytes, LeadAndTrailBytesAtTheEdgesOfTheirRanges) {
  struct Byte {
    uint8_t b;
    bool lead, trail;
  };
  // Each edge is tested with its neighbour on the other side: 7Eh and 80h are trail bytes but 7Fh
  // between them is not, and A0h to DFh can only trail.
  for (Byte c : {Byte{0x00, false, false}, Byte{0x3F, false, false}, Byte{0x40, false, true},
                 Byte{0x7E, false, true}, Byte{0x7F, false, false}, Byte{0x80, false, true},
                 Byte{0x81, true, true}, Byte{0x9F, true, true}, Byte{0xA0, false, true},
                 Byte{0xA1, false, true}, Byte{0xDF, false, true}, Byte{0xE0, true, true},
                 Byte{0xFC, true, true}, Byte{0xFD, false, false}, Byte{0xFF, false, false}}) {
    EXPECT_EQ(codes::is_lead_byte(c.b), c.lead) << std::hex << int{c.b};
    EXPECT_EQ(codes::is_trail_byte(c.b), c.trail) << std::hex << int{c.b};
  }
  // The count catches a hole or an extra byte inside the ranges, which the edges miss: 81h..9Fh is
  // 31 leads, E0h..FCh 29.
  int leads = 0;
  for (int b = 0; b < 256; ++b) leads += codes::is_lead_byte(static_cast<uint8_t>(b));
  EXPECT_EQ(leads, 31 + 29);
}

TEST(ShiftJisCodes, JisX0208BothWays) {
  struct Pair {
    uint16_t sjis, jis;
  };
  // One lead byte holds two JIS rows of 94 cells: trails 40h..9Eh the odd row, 9Fh..FCh the even
  // one. Trail 7Fh is skipped, so 817Eh is cell 5Fh and 8180h the next, 60h. Leads jump from 9Fh
  // to E0h, so 5E7Eh is followed by 5F21h.
  for (Pair p :
       {Pair{0x8140, 0x2121}, Pair{0x817E, 0x215F}, Pair{0x8180, 0x2160}, Pair{0x819E, 0x217E},
        Pair{0x819F, 0x2221}, Pair{0x81FC, 0x227E}, Pair{0x9FFC, 0x5E7E}, Pair{0xE040, 0x5F21},
        Pair{0xEAA4, 0x7426}, Pair{0xEFFC, 0x7E7E}}) {
    EXPECT_EQ(codes::sjis_to_jis(p.sjis), p.jis) << std::hex << p.sjis;
    EXPECT_EQ(codes::jis_to_sjis(p.jis), p.sjis) << std::hex << p.jis;
  }
  for (int row = 0x21; row <= 0x7E; ++row)
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const auto jis = static_cast<uint16_t>(row << 8 | cell);
      const uint16_t sjis = codes::jis_to_sjis(jis);
      ASSERT_TRUE(codes::is_shift_jis_code(sjis)) << std::hex << jis;
      ASSERT_EQ(codes::sjis_to_jis(sjis), jis) << std::hex << jis;
    }
}

// What is no code converts to 0 (the program's own arithmetic, kdj::lax_sjis_to_jis, gives
// 1F22h for 0041h).
TEST(ShiftJisCodes, WhatIsNoCodeHasNoJisCode) {
  // In turn: no lead byte, trails 7Fh, 3Fh and FDh, leads 80h and A0h, then leads past EFh, where
  // row 7Eh ends.
  for (uint16_t sjis : {0x0041, 0x817F, 0x813F, 0x81FD, 0x8040, 0xA0A1, 0xF040, 0xFCFC})
    EXPECT_EQ(codes::sjis_to_jis(sjis), 0) << std::hex << sjis;
  // Zero, then a cell or row just outside 21h..7Eh, then a code with both high bits set.
  for (uint16_t jis : {0x0000, 0x2120, 0x217F, 0x7F21, 0x2021, 0xA1A1})
    EXPECT_EQ(codes::jis_to_sjis(jis), 0) << std::hex << jis;
  EXPECT_TRUE(codes::is_shift_jis_code(0xF040));  // user-defined: Shift-JIS, not JIS X 0208
  EXPECT_FALSE(codes::is_shift_jis_code(0x8100));
  EXPECT_FALSE(codes::is_shift_jis_code(0x4081));
}

TEST(SingleByteCodes, AsciiAndHalfWidthKatakana) {
  EXPECT_EQ(codes::single_byte_unicode(0x20), 0x20u);
  EXPECT_EQ(codes::single_byte_unicode(0x5C), 0x5Cu);
  EXPECT_EQ(codes::single_byte_unicode(0x7E), 0x7Eu);
  // Katakana lie at a fixed distance: A1h + FEC0h = FF61h, DFh + FEC0h = FF9Fh.
  EXPECT_EQ(codes::single_byte_unicode(0xA1), 0xFF61u);
  EXPECT_EQ(codes::single_byte_unicode(0xDF), 0xFF9Fu);
  for (uint8_t code : {0x00, 0x1F, 0x7F, 0x80, 0xA0, 0xE0, 0xFF})
    EXPECT_EQ(codes::single_byte_unicode(code), 0u) << std::hex << int{code};
}

TEST(SingleByteCodes, TheCodeOfACodePointIsTheInverse) {
  for (unsigned code = 0; code < 256; ++code) {
    const uint32_t point = codes::single_byte_unicode(static_cast<uint8_t>(code));
    if (point != 0) {
      EXPECT_EQ(codes::single_byte_code(point), code) << std::hex << code;
    }
  }
  // 10041h must not be cut to 41h and pass for A.
  for (uint32_t point : {0x00u, 0x1Fu, 0x7Fu, 0xA5u, 0x3042u, 0xFF60u, 0xFFA0u, 0x10041u})
    EXPECT_EQ(codes::single_byte_code(point), 0) << std::hex << point;
}

}  // namespace

// Each range the program uses, against every 16-bit value tested byte by byte.
TEST(ShiftJisRange, OrdinalsAndRanksOfEachRangeInUse) {
  struct Range {
    uint8_t first, last, skipped;
    uint32_t size;
  };
  // A lead has 188 trails (40h..FCh without 7Fh), or 187 without 5Ch. Leads 81h..EFh are 31 + 16 =
  // 47, and 47 * 188 = 94 * 94.
  for (Range r : {Range{0x81, 0xFC, 0, 60 * 188}, Range{0x81, 0xEF, 0, 94 * 94},
                  Range{0xF0, 0xF9, 0x5C, 10 * 187}}) {
    SCOPED_TRACE(std::to_string(r.first) + ".." + std::to_string(r.last));
    const codes::ShiftJisRange range(r.first, r.last, r.skipped);
    std::vector<uint16_t> expected;
    // Runs one past FFFFh, so the rank beyond the last code is checked too.
    for (uint32_t code = 0; code <= 0x10000; ++code) {
      // Compared before the code is added: a rank counts the range's codes below it, whether or
      // not the code itself belongs.
      EXPECT_EQ(range.rank(code), expected.size()) << std::hex << code;
      const uint8_t lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
      // The lead test is needed besides the bounds, since 81h..FCh also spans A0h..DFh.
      if (code < 0x10000 && codes::is_lead_byte(lead) && lead >= r.first && lead <= r.last &&
          codes::is_trail_byte(trail) && trail != r.skipped)
        expected.push_back(static_cast<uint16_t>(code));
    }
    EXPECT_EQ(range.size(), r.size);
    EXPECT_EQ(range.codes(), expected);
  }
}
