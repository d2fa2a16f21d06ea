#include "codes/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codes::decode_utf8;

// Decoded while compiling, as the program's texts are.
static_assert(decode_utf8(u8"\u3042", 0).point == 0x3042);
static_assert(decode_utf8(u8"\xC0\x80", 0).length == 0);

// Unicode's well-formed byte sequences (The Unicode Standard, table 3-7) at their edges.
TEST(Utf8, DecodesWellFormedSequencesOnly) {
  struct Case {
    std::string bytes;
    char32_t point;  // 0 with length 0: no character
    size_t length;
  } cases[] = {
      {"A", 'A', 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE3\x81\x82", 0x3042, 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\x80", 0, 0},              // a trail byte alone
      {"\xC0\x81", 0, 0},          // overlong forms
      {"\xC1\xBF", 0, 0},          //
      {"\xE0\x9F\xBF", 0, 0},      //
      {"\xF0\x8F\xBF\xBF", 0, 0},  //
      {"\xED\xA0\x80", 0, 0},      // surrogates
      {"\xED\xBF\xBF", 0, 0},      //
      {"\xF4\x90\x80\x80", 0, 0},  // above U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},  //
      {"\xFF", 0, 0},              //
      {"\xE3\x81", 0, 0},          // cut short
      {"\xE3\x81\x41", 0, 0},      // a trail byte missing
      {"\xF0\x9F\x98", 0, 0},      //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const codes::Utf8Character d = decode_utf8(c.bytes, 0);
    EXPECT_EQ(d.point, c.point);
    EXPECT_EQ(d.length, c.length);
    if (c.length != 0) {
      EXPECT_EQ(codes::utf8_of(c.point), c.bytes);
    }
  }
  // Decoding starts where it is told and never reads past the text's end.
  EXPECT_EQ(decode_utf8(std::string_view("x\xE3\x81\x82", 3), 1).length, 0u);
  EXPECT_EQ(decode_utf8("x\xE3\x81\x82", 1).point, 0x3042u);
  EXPECT_EQ(decode_utf8("x", 1).length, 0u);
}

}  // namespace
