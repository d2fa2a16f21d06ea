// Bitmap fonts through FreeType as faces for making fonts: a result a caller tests by its
// kind, not by its message.
#include "glyphs/bitmap_font.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_dir.h"

namespace kdjtest {
namespace {

constexpr const char* kJiskan16 = "/usr/share/fonts/X11/misc/jiskan16.pcf.gz";
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// The line height comes from ascent + descent, which callers vary, while the bounding box stays 16
// by 16. The count is written as given and has to match the characters passed in.
std::string bdf(int ascent, int descent, const std::string& chars, int count) {
  return "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--16-150-75-75-c-160-ISO10646-1\n"
         "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT " +
         std::to_string(ascent) + "\nFONT_DESCENT " + std::to_string(descent) +
         "\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS " +
         std::to_string(count) + "\n" + chars + "ENDFONT\n";
}

// Three solid rows, two hex digits a byte: width 8 gives FF, and width 1100 gives 138 bytes, so
// 276 digits.
std::string bdf_char(int code, int width) {
  std::string rows;
  for (int i = 0; i < 3; ++i) rows += std::string((width + 7) / 8 * 2, 'F') + "\n";
  return "STARTCHAR c\nENCODING " + std::to_string(code) + "\nSWIDTH 1000 0\nDWIDTH " +
         std::to_string(width) + " 0\nBBX " + std::to_string(width) + " 3 0 0\nBITMAP\n" + rows +
         "ENDCHAR\n";
}

TEST(BitmapFont, AFontFreeTypeReadsIsAFace) {
  // A missing font fails the test here instead of skipping it.
  ASSERT_TRUE(std::filesystem::exists(kJiskan16)) << kJiskan16;
  glyphs::FontReading reading = glyphs::read_bitmap_font(kJiskan16);
  ASSERT_TRUE(reading) << reading.error().message;
  EXPECT_EQ(reading->registry, "JISX0208.1983-0");
  EXPECT_EQ(reading->pixel_size, 16);
  EXPECT_GT(reading->glyphs.size(), 6000u);
  EXPECT_FALSE(glyphs::is_scalable_font(kJiskan16));
}

TEST(BitmapFont, EachFailureHasItsKind) {
  ASSERT_TRUE(std::filesystem::exists(kIpaGothic)) << kIpaGothic;
  GlyphsTempDir dir;
  struct Case {
    std::string path;
    glyphs::FontError kind;
  };
  // The first two are files with no font in them, one with text and one empty. The tall font has
  // an ordinary glyph and the wide one an ordinary line height of 16, so each breaks a single
  // limit.
  const Case cases[] = {
      {dir.write("text.pcf", "not a font at all\n"), glyphs::FontError::unreadable},
      {dir.write("none", ""), glyphs::FontError::unreadable},
      {kIpaGothic, glyphs::FontError::not_bitmap},
      // A line of 300 dots, and a glyph wider than any cell.
      {dir.write("tall.bdf", bdf(290, 10, bdf_char(0x41, 8), 1)), glyphs::FontError::bad_cell},
      {dir.write("wide.bdf", bdf(14, 2, bdf_char(0x41, 1100), 1)),
       glyphs::FontError::glyph_too_large},
  };
  for (const Case& c : cases) {
    glyphs::FontReading reading = glyphs::read_bitmap_font(c.path);
    // The error may be asked for only once the reading is known to have failed.
    ASSERT_FALSE(reading) << c.path;
    EXPECT_EQ(reading.error().kind, c.kind) << c.path << ": " << reading.error().message;
  }
  EXPECT_TRUE(glyphs::is_scalable_font(kIpaGothic));
  // False here is for a text file, so a false answer does not mean that the file is a bitmap font.
  EXPECT_FALSE(glyphs::is_scalable_font(cases[0].path));
}

}  // namespace
}  // namespace kdjtest
