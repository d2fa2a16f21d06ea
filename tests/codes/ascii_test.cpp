// ASCII case changes: only the 52 letters change, every other byte (Shift-JIS lead bytes,
// single-byte kana, accented letters of any charset) stays as it is.
#include "codes/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, OnlyTheLettersChange) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool small = b >= 'a' && b <= 'z', capital = b >= 'A' && b <= 'Z';
    EXPECT_EQ(codes::upper_letter(c), small ? static_cast<char>(b - 0x20) : c) << b;
    EXPECT_EQ(codes::lower_letter(c), capital ? static_cast<char>(b + 0x20) : c) << b;
  }
}

TEST(AsciiCase, WordsAndComparisons) {
  // "kdj.fnt", a Latin-1 e acute, a Shift-JIS kanji whose trail byte is no letter, kana.
  const std::string word = "kdj.Fnt\xE9\x88\x9F\xB1@[`{";
  EXPECT_EQ(codes::upper(word), "KDJ.FNT\xE9\x88\x9F\xB1@[`{");
  EXPECT_EQ(codes::lower(word), "kdj.fnt\xE9\x88\x9F\xB1@[`{");
  struct Case {
    const char *a, *b;
    bool equal;
  } cases[] = {{"-big", "-BIG", true}, {"-Vm=", "-VM=", true}, {"", "", true},
               {"-BI", "-BIG", false}, {"@", "`", false},      {"[", "{", false},
               {"\xE9", "\xC9", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(codes::equal_ignoring_case(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(codes::equal_ignoring_case(c.b, c.a), c.equal) << c.b << " " << c.a;
  }
}

}  // namespace
