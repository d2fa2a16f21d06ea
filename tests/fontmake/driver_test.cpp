// The glyph library's additions for making fonts: every font that offers a size, in the order
// the font driver's query tries them, and glyphs by code point.
#include <gtest/gtest.h>

#include "glyphs/fonts.h"
#include "making.h"
#include "pc/font_driver.h"

namespace kdjtest {
namespace {

TEST(DriverCandidates, QueryTakesTheFirstAndTheRestFollowInOrder) {
  for (const char* list : {"",
                           "/usr/share/fonts/X11/misc/shnmk16.pcf.gz:"
                           "/usr/share/fonts/X11/misc/jiskan16.pcf.gz"}) {
    pc::FontDriver driver{std::string(list)};
    uint16_t status;
    pc::FontReader* first = driver.query(pc::GlyphKind::double_byte, 16, 16, status);
    ASSERT_NE(first, nullptr);
    glyphs::Fonts fonts{std::string(list)};
    auto all = fonts.candidates(glyphs::GlyphKind::double_byte, 16, 16);
    ASSERT_GE(all.size(), 2u) << list;
    // The same font as query's: the same glyphs.
    std::string a(32, '\0'), b(32, '\0');
    ASSERT_EQ(first->read(0x889F, reinterpret_cast<uint8_t*>(a.data())), 0);
    ASSERT_TRUE(all[0].face->read(0x889F, reinterpret_cast<uint8_t*>(b.data())));
    EXPECT_EQ(a, b);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_NE(all[i].path, all[0].path);
    if (*list) {
      EXPECT_EQ(all[0].path, "/usr/share/fonts/X11/misc/shnmk16.pcf.gz");
      EXPECT_EQ(all[1].path, "/usr/share/fonts/X11/misc/jiskan16.pcf.gz");
      EXPECT_EQ(all.size(), 2u);
    }
  }
  glyphs::Fonts none{std::vector<std::string>{"/nonexistent.pcf"}};
  EXPECT_TRUE(none.candidates(glyphs::GlyphKind::double_byte, 16, 16).empty());
}

TEST(DriverCandidates, GlyphsByCodePointFromUnicodeFonts) {
  // A Latin-1 letter, which no single-byte code of the driver names.
  glyphs::Fonts fonts{std::vector<std::string>{std::string(kX11) + "8x16.pcf.gz"}};
  auto all = fonts.candidates(glyphs::GlyphKind::single_byte, 8, 16);
  ASSERT_EQ(all.size(), 1u);
  std::string e_acute(16, '\0'), e(16, '\0');
  ASSERT_TRUE(all[0].face->read_unicode(0xE9, reinterpret_cast<uint8_t*>(e_acute.data())));
  ASSERT_TRUE(all[0].face->read('e', reinterpret_cast<uint8_t*>(e.data())));
  EXPECT_NE(e_acute, e);
  EXPECT_NE(e_acute, std::string(16, '\0'));
  // A JIS-coded font has no code points.
  glyphs::Fonts jis{std::vector<std::string>{std::string(kX11) + "8x16rk.pcf.gz"}};
  auto rk = jis.candidates(glyphs::GlyphKind::single_byte, 8, 16);
  ASSERT_EQ(rk.size(), 1u);
  EXPECT_FALSE(rk[0].face->read_unicode('e', reinterpret_cast<uint8_t*>(e.data())));
}

}  // namespace
}  // namespace kdjtest
