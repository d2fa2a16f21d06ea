// Faces by kind, size and code, read with plain results: a glyph or false, never a status.
#include "glyphs/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace kdjtest {
namespace {

std::string le16(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// A 16 x 16 FONTX2 file of one block, each glyph's bytes its code's low byte.
std::string fontx(uint16_t first, uint16_t last) {
  std::string f = std::string("FONTX2GLYPHS  ") + '\x10' + '\x10' + '\x01' + '\x01';
  f += le16(first) + le16(last);
  for (unsigned c = first; c <= last; ++c) f += std::string(32, static_cast<char>(c & 0xFF));
  return f;
}

TEST(Faces, AGlyphOrFalseWithTheBufferAsItWas) {
  GlyphsTempDir dir;
  glyphs::Fonts fonts(std::vector<std::string>{dir.write("K.FNT", fontx(0x82A0, 0x82A1))});
  glyphs::Face* face = fonts.face(glyphs::GlyphKind::double_byte, 16, 16);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(fonts.face(glyphs::GlyphKind::double_byte, 16, 16), face);
  std::string glyph(32, '\x5A');
  auto* out = reinterpret_cast<uint8_t*>(glyph.data());
  EXPECT_TRUE(face->read(0x82A1, out));
  EXPECT_EQ(glyph, std::string(32, '\xA1'));
  glyph.assign(32, '\x5A');
  for (uint16_t code : {0x82A2, 0x0041, 0x0000}) {
    EXPECT_FALSE(face->read(code, out)) << std::hex << code;
    EXPECT_EQ(glyph, std::string(32, '\x5A')) << std::hex << code;
  }
  // A Shift-JIS file has no code points.
  EXPECT_FALSE(face->read_unicode(0x3042, out));
  EXPECT_EQ(fonts.face(glyphs::GlyphKind::single_byte, 8, 16), nullptr);
  EXPECT_EQ(fonts.face(glyphs::GlyphKind::double_byte, 0, 16), nullptr);
}

// A file whose blocks hold Unicode code points is read by Shift-JIS code through CP932, and by
// code point as it is.
TEST(Faces, AFontxFileCodedInUnicode) {
  GlyphsTempDir dir;
  glyphs::Fonts fonts(std::vector<std::string>{dir.write("U.FNT", fontx(0x3041, 0x3043))});
  glyphs::Face* face = fonts.face(glyphs::GlyphKind::double_byte, 16, 16);
  ASSERT_NE(face, nullptr);
  std::string glyph(32, '\0');
  auto* out = reinterpret_cast<uint8_t*>(glyph.data());
  EXPECT_TRUE(face->read(0x82A0, out));  // あ, U+3042
  EXPECT_EQ(glyph, std::string(32, '\x42'));
  EXPECT_TRUE(face->read_unicode(0x3041, out));
  EXPECT_EQ(glyph, std::string(32, '\x41'));
  EXPECT_FALSE(face->read(0x82A4, out));  // う, U+3046, past the block
}

}  // namespace
}  // namespace kdjtest
