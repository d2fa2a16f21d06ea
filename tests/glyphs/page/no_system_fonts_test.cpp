// The glyph library as the web page builds it (no_system_fonts.cpp): no installed fonts and
// no FreeType, only the FONTX2 files of its font list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../temp_dir.h"
#include "glyphs/fonts.h"

namespace kdjtest {
namespace {

TEST(PageFaces, OnlyTheFontxFilesOfTheList) {
  // Installed fonts, and a font FreeType reads: none of them.
  glyphs::Fonts installed("");
  EXPECT_EQ(installed.face(glyphs::GlyphKind::double_byte, 16, 16), nullptr);
  EXPECT_EQ(installed.face(glyphs::GlyphKind::single_byte, 8, 16), nullptr);
  glyphs::Fonts pcf(std::vector<std::string>{"/usr/share/fonts/X11/misc/jiskan16.pcf.gz"});
  EXPECT_EQ(pcf.face(glyphs::GlyphKind::double_byte, 16, 16), nullptr);

  GlyphsTempDir dir;
  std::string font = std::string("FONTX2PAGE    ") + '\x08' + '\x10' + '\x00';
  for (int c = 0; c < 256; ++c) font += std::string(16, static_cast<char>(c));
  // A headerless file of 256 glyphs, as the driver reads one that FreeType does not know.
  std::string raw;
  for (int c = 0; c < 256; ++c) raw += std::string(14, static_cast<char>(c));
  glyphs::Fonts listed(dir.write("A.FNT", font) + ":" + dir.write("RAW", raw));
  std::string glyph(16, '\0');
  glyphs::Face* face = listed.face(glyphs::GlyphKind::single_byte, 8, 16);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->read(0x41, reinterpret_cast<uint8_t*>(glyph.data())));
  EXPECT_EQ(glyph, std::string(16, 'A'));
  face = listed.face(glyphs::GlyphKind::single_byte, 8, 14);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->read(0xB1, reinterpret_cast<uint8_t*>(glyph.data())));
  EXPECT_EQ(glyph.substr(0, 14), std::string(14, '\xB1'));
}

}  // namespace
}  // namespace kdjtest
