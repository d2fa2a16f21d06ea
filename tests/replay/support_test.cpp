// The fixture builders and helpers other tests rely on.
#include <gtest/gtest.h>

#include "support/fonts.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

TEST(FontFixtures, SingleByteLayout) {
  auto glyph = [](uint16_t code) { return std::string(72, static_cast<char>(code)); };
  std::string f = fontx2_single("NAME", 24, 24, glyph);
  ASSERT_EQ(f.size(), 17u + 256 * 72);
  EXPECT_EQ(f.substr(0, 14), "FONTX2NAME    ");
  EXPECT_EQ(f[14], 24);
  EXPECT_EQ(f[15], 24);
  EXPECT_EQ(f[16], 0);
  EXPECT_EQ(static_cast<uint8_t>(f[14417]), 200);
  EXPECT_EQ(static_cast<uint8_t>(f[14416]), 199);

  FontxView v(f);
  ASSERT_TRUE(v.valid);
  EXPECT_EQ(v.name, "NAME    ");
  EXPECT_EQ(v.bytes_per_glyph, 72u);
  EXPECT_EQ(v.offset(200), 14417u);
  EXPECT_EQ(v.glyph(200), std::string(72, static_cast<char>(200)));
  EXPECT_FALSE(v.offset(256));
}

TEST(FontFixtures, DoubleByteLayout) {
  CodeBlocks blocks = {{0x8140, 0x8142}, {0x889F, 0x88A0}, {0x9FFC, 0x9FFC}};
  std::string f = fontx2_double("KANJI16", 16, 16, blocks);
  ASSERT_EQ(f.size(), 30u + 6 * 32);
  EXPECT_EQ(f[17], 3);
  EXPECT_EQ(f.substr(18, 4), "\x40\x81\x42\x81");
  EXPECT_EQ(f.substr(30, 32), default_glyph(0x8140, 16, 16));
  EXPECT_EQ(f.substr(30 + 3 * 32, 32), default_glyph(0x889F, 16, 16));

  FontxView v(f);
  ASSERT_TRUE(v.valid);
  EXPECT_EQ(v.header_length, 30u);
  EXPECT_EQ(v.blocks, blocks);
  EXPECT_EQ(v.offset(0x88A0), 30u + 4 * 32);
  EXPECT_EQ(v.glyph(0x9FFC), default_glyph(0x9FFC, 16, 16));
  EXPECT_FALSE(v.offset(0x8143));
  EXPECT_EQ(v.codes().size(), 6u);
}

TEST(FontFixtures, HeaderlessAndDefaultGlyphs) {
  std::string f = headerless(16);
  ASSERT_EQ(f.size(), 4096u);
  FontxView v(f);
  ASSERT_TRUE(v.valid);
  EXPECT_FALSE(v.has_header);
  EXPECT_EQ(v.height, 16);
  EXPECT_EQ(v.offset(128), 2048u);

  EXPECT_NE(default_glyph(0x41, 8, 16), default_glyph(0x42, 8, 16));
  // The file holds each code's default pattern at its place.
  EXPECT_EQ(v.glyph(0x41), default_glyph(0x41, 8, 16));
  EXPECT_EQ(f.substr(0xFF * 16), default_glyph(0xFF, 8, 16));
  // Spare bits beyond the width stay clear.
  std::string g = default_glyph(0x1234, 12, 12);
  for (int row = 0; row < 12; ++row) EXPECT_EQ(g[row * 2 + 1] & 0x0F, 0);
  EXPECT_FALSE(FontxView(std::string(1000, 'x')).valid);
}

TEST(ScreenHelpers, BankLayout) {
  std::vector<uint8_t> memory(32768, 0);
  memory[0x2000 * 3 + 80 * 2 + 5] = 0x81;  // pixel row 11, column 5
  EXPECT_EQ(screen_byte(memory, 5, 11), 0x81);
  EXPECT_TRUE(screen_dot(memory, 40, 11));
  EXPECT_TRUE(screen_dot(memory, 47, 11));
  EXPECT_FALSE(screen_dot(memory, 41, 11));
  EXPECT_EQ(screen_rect(memory, 4, 10, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0x81}));
  EXPECT_FALSE(rect_is(memory, 0, 8, 80, 4));
  EXPECT_TRUE(rect_is(memory, 0, 12, 80, 388));
  EXPECT_EQ(rect_picture(memory, 5, 11, 1, 1), "#......#\n");
  std::vector<uint8_t> other(32768, 0);
  EXPECT_EQ(rect_diff(memory, other, 0, 0, 80, 400), "column 5 row 11: 81 vs 00");
  EXPECT_EQ(rect_diff(memory, other, 0, 0, 80, 11), "");
}

}  // namespace
}  // namespace kdjtest
