// A font's charset, read once: what each reader of fonts makes of it. The font driver ranks
// installed fonts and reads glyphs by it, kdj-font maps a face's codes by it; their needs
// differ (the driver reads only ASCII from another part of ISO 8859, kdj-font takes its bytes
// as they are), and this table holds both.
#include "glyphs/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/unicode.h"
#include "fontmake/bdf_reader.h"
#include "fontmake/drawing.h"
#include "glyphs/fonts.h"
#include "temp_dir.h"

namespace kdjtest {
namespace {

using glyphs::Charset;

TEST(Charset, RegistriesAndEncodingsAnyCase) {
  struct Case {
    const char* registry;
    const char* encoding;
    Charset charset;
  };
  const Case cases[] = {
      {"JISX0208.1983", "0", Charset::jis0208_1983},
      {"jisx0208.1983", "0", Charset::jis0208_1983},
      {"JISX0208.1990", "0", Charset::jis0208_1990},
      {"JISX0208.1978", "0", Charset::jis0208},
      {"JISC6226.1978", "0", Charset::jis0208},
      {"JISX0201.1976", "0", Charset::jis0201},
      {"ISO10646", "1", Charset::iso10646},
      {"iso10646", "1", Charset::iso10646},
      {"ISO10646.2000", "1", Charset::iso10646_named},
      {"ISO8859", "1", Charset::iso8859_1},
      {"iso8859", "1", Charset::iso8859_1},
      {"ISO8859", "2", Charset::iso8859},
      {"ISO8859-1", "", Charset::iso8859},
      {"ISO646.1991", "IRV", Charset::iso646_irv},
      {"ISO646.1983", "0", Charset::iso646},
      {"ASCII", "0", Charset::ascii},
      {"KOI8", "R", Charset::other},
      {"", "", Charset::other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(glyphs::charset_of(c.registry, c.encoding), c.charset)
        << c.registry << "-" << c.encoding;
  }
  // Written as one, as XLFD's last fields and BDF's properties joined: split at the first '-'.
  EXPECT_EQ(glyphs::charset_of("ISO8859-1"), Charset::iso8859_1);
  EXPECT_EQ(glyphs::charset_of("ISO8859-1-0"), Charset::iso8859);
  EXPECT_EQ(glyphs::charset_of("ISO10646-1"), Charset::iso10646);
  EXPECT_EQ(glyphs::charset_of("JISX0208.1983-0"), Charset::jis0208_1983);
  EXPECT_EQ(glyphs::charset_of("ISO646.1991-IRV"), Charset::iso646_irv);
}

// A 16-dot BDF font of a charset with A (41h), é (E9h) and あ as JIS (2422h) and as Unicode
// (3042h), each a 4 x 3 box.
std::string bdf(const std::string& registry, const std::string& encoding) {
  std::string chars;
  const std::pair<int, int> glyphs[] = {{0x41, 8}, {0xE9, 8}, {0x2422, 16}, {0x3042, 16}};
  for (auto [code, advance] : glyphs)
    chars += "STARTCHAR c" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
             "\nSWIDTH 1000 0\nDWIDTH " + std::to_string(advance) +
             " 0\nBBX 4 3 2 5\nBITMAP\nF0\n90\nF0\nENDCHAR\n";
  return "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--16-150-75-75-c-160-" + registry + "-" +
         encoding +
         "\nSIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT 14\n"
         "FONT_DESCENT 2\nCHARSET_REGISTRY \"" +
         registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\nCHARS 4\n" + chars +
         "ENDFONT\n";
}

// What the font driver reads from such a font (by code, and é by code point), and how kdj-font
// codes it.
TEST(Charset, WhatTheDriverAndKdjFontMakeOfIt) {
  struct Case {
    const char* registry;
    const char* encoding;
    bool ascii;      // the driver reads A by its code
    bool e_acute;    // the driver reads é by its code point
    bool hiragana;   // the driver reads あ by Shift-JIS code
    int made;        // kdj-font: -1 refused, else the coding (fontmake::Coding)
    bool e_unicode;  // kdj-font: é has a code point
  };
  using C = fontmake::Coding;
  const int refused = -1, single = static_cast<int>(C::single_byte),
            sjis = static_cast<int>(C::shift_jis), unicode = static_cast<int>(C::unicode);
  const Case cases[] = {
      // Latin-1 and ASCII are Unicode's first codes: the driver reads the font as Unicode, any
      // code point it has.
      {"ISO8859", "1", true, true, true, single, true},
      {"ISO10646", "1", true, true, true, unicode, true},
      // The driver reads only ASCII of another Latin alphabet; kdj-font refuses codes past
      // FFh that no FONTX2 single-byte font holds.
      {"ISO8859", "2", true, false, false, refused, false},
      {"ASCII", "0", true, false, false, single, true},
      {"ISO646.1991", "IRV", true, true, true, single, true},
      // Other ISO 646 variants and longer ISO10646 names: kdj-font alone reads them.
      {"ISO646.1983", "0", false, false, false, single, true},
      {"ISO10646.2000", "1", false, false, false, unicode, true},
      {"JISX0208.1983", "0", false, false, true, sjis, false},
      {"JISC6226.1978", "0", false, false, true, sjis, false},
      {"KOI8", "R", false, false, false, refused, false},
  };
  GlyphsTempDir dir;
  codes::UnicodeCodes unicode_codes;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.registry) + "-" + c.encoding);
    const std::string text = bdf(c.registry, c.encoding);
    const std::string path = dir.write(std::string(c.registry) + c.encoding + ".bdf", text);
    glyphs::Fonts fonts(std::vector<std::string>{path});
    std::string glyph(32, '\0');
    auto* out = reinterpret_cast<uint8_t*>(glyph.data());
    glyphs::Face* half = fonts.face(glyphs::GlyphKind::single_byte, 8, 16);
    glyphs::Face* full = fonts.face(glyphs::GlyphKind::double_byte, 16, 16);
    EXPECT_EQ(half && half->read(0x41, out), c.ascii);
    EXPECT_EQ(half && half->read_unicode(0xE9, out), c.e_acute);
    EXPECT_EQ(full && full->read(0x82A0, out), c.hiragana);

    fontmake::FaceReading reading = fontmake::read_bdf(text);
    ASSERT_TRUE(reading) << reading.message();
    const result::Result<fontmake::CodedFace, fontmake::FaceError> coded =
        fontmake::code_face(reading->face, unicode_codes);
    EXPECT_EQ(coded ? static_cast<int>(coded->native) : refused, c.made)
        << (coded ? "" : coded.message());
    if (!coded) continue;
    const bool e_unicode = std::any_of(coded->keys.begin(), coded->keys.end(),
                                       [](const fontmake::Wanted& w) { return w.unicode == 0xE9; });
    EXPECT_EQ(e_unicode, c.e_unicode);
  }
}

}  // namespace
}  // namespace kdjtest
