// The rebuild of fonts over 24 dots through the code map: the codes marked in the map make the
// new file's blocks, old glyphs are copied and added codes take the font driver's glyphs at the
// font's own size; kdj-font check finds the new file sound.
#include <gtest/gtest.h>

#include "big_support.h"
#include "support/font_check.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

// The driver's glyphs of 8140h-81FCh at a size, told apart from the fonts' by their frame.
fs::path driver_font(int w, int h) {
  const fs::path path = temp_dir() / ("DRV" + std::to_string(w) + "X" + std::to_string(h) + ".FNT");
  write_file(path, fontx2_double("DRIVER", w, h, {{0x8140, 0x81FC}},
                                 [&](uint16_t code) { return framed_glyph(code, w, h); }));
  return path;
}

// The rebuilt FONT.NEW of a run, which kdj-font check must find sound.
FontxView rebuilt_font(const BigRun& t) {
  const fs::path rebuilt = t.r.dir / "FONT.NEW";
  std::string report;
  EXPECT_EQ(kdj_font_check(rebuilt, report), 0) << report;
  FontxView got(read_file(rebuilt));
  EXPECT_TRUE(got.valid);
  return got;
}

// From the code map of group 8100h: Space on row `row` from `column`, `count` codes on.
std::string mark(int row, int column, int count) {
  std::string keys = "key ^Q ^P\nkey";
  for (int i = 0; i < row; ++i) keys += " Down";
  for (int i = 0; i < column; ++i) keys += " Right";
  for (int i = 0; i < count; ++i) keys += " Space";
  return keys + "\nkey S-Enter\n" + key_lines({"Esc", "y"});
}

TEST(BigRebuild, AddedCodesTakeTheDriversGlyphsAtTheFontsSize) {
  for (const BigSize& s :
       {big_size(64, 64), big_size(25, 25), big_size(48, 48), big_size(8, 64), big_size(64, 8)}) {
    SCOPED_TRACE(s.name());
    const std::string font = fontx2_double("OLDFONT", s.w, s.h, {{0x8140, 0x817E}});
    // 8180h-8182h: row 8 of the map.
    const BigRun t = run_big(font, mark(8, 0, 3), " /BIG", {driver_font(s.w, s.h)});
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    const FontxView got = rebuilt_font(t), old(font);
    EXPECT_EQ(got.width, s.w);
    EXPECT_EQ(got.height, s.h);
    EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x817E}, {0x8180, 0x8182}}));
    for (uint16_t c = 0x8140; c <= 0x817E; ++c)
      ASSERT_EQ(got.glyph(c), old.glyph(c)) << std::hex << c;
    for (uint16_t c = 0x8180; c <= 0x8182; ++c)
      EXPECT_EQ(got.glyph(c), framed_glyph(c, s.w, s.h)) << std::hex << c;
    EXPECT_EQ(bytes_diff(t.after(), font), "");
  }
}

// The 32-dot font of a display library, with 817Fh (between its first two blocks) added.
TEST(BigRebuild, A32DotFontOfADisplayLibraryGainsACode) {
  const std::string font = read_file(fixture_font("ILGZ32XB.FNT"));
  ASSERT_FALSE(font.empty());
  const BigRun t = run_big(font, mark(7, 15, 1), " /BIG", {driver_font(32, 32)});
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const FontxView got = rebuilt_font(t), old(font);
  ASSERT_FALSE(got.blocks.empty());
  EXPECT_EQ(got.blocks.front(), (std::pair<uint16_t, uint16_t>{0x8140, 0x81FC}));
  EXPECT_EQ(got.blocks.size(), old.blocks.size() - 1);
  EXPECT_EQ(got.glyph(0x817F), framed_glyph(0x817F, 32, 32));
  for (uint16_t c : old.codes()) ASSERT_EQ(got.glyph(c), old.glyph(c)) << std::hex << c;
  EXPECT_EQ(got.codes().size(), old.codes().size() + 1);
}

}  // namespace
}  // namespace kdjtest
