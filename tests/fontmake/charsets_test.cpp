// Single-byte fonts of other charsets than JIS X 0201, and JIS X 0201 itself, through convert,
// check and info; sources of different cells; the display libraries' readers a font cannot go
// to. The fonts are made from the X11 fonts of tests/fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "making.h"

namespace kdjtest {
namespace {

// A FONTX2 copy of an X11 font of the fixtures, under `name`.
std::string made_from(const TempDir& dir, const std::string& x11, const std::string& name) {
  Outcome r = kdj_font({"convert", fixture_font(x11).string(), "-o", dir.path(name)});
  EXPECT_EQ(r.status, 0) << r.err;
  return dir.path(name);
}

// The charset says which code point each byte's glyph goes under: Ł is A3h in ISO 8859-2,
// Ж F6h in KOI8-R; JIS X 0201's 5Ch and 7Eh are the yen sign and the overline, with either
// mapping of Shift-JIS.
TEST(Charsets, ConvertUnicodeMapsEachByteThroughItsCharset) {
  TempDir dir;
  const std::string latin2 = made_from(dir, "8x13-ISO8859-2.pcf.gz", "font8x13-ISO8859-2.fnt");
  const std::string koi8 = made_from(dir, "6x13-KOI8-R.pcf.gz", "font6x13-KOI8-R.fnt");
  const std::string jis = fixture_font("ILGH16XB.FNT").string();
  const struct {
    std::string source;
    std::vector<std::string> options;
    uint8_t byte;
    uint16_t point;
  } cases[] = {
      {latin2, {}, 0xA3, 0x0141},
      {latin2, {}, 0xB9, 0x0161},
      {koi8, {}, 0xF6, 0x0416},
      {koi8, {}, 0xC1, 0x0430},
      {jis, {}, 0x5C, 0x00A5},
      {jis, {}, 0x7E, 0x203E},
      {jis, {"--map", "jis"}, 0x5C, 0x00A5},
      {jis, {"--map", "jis"}, 0x7E, 0x203E},
      {jis, {}, 0xB1, 0xFF71},
      // The same bytes as another charset, named.
      {koi8, {"--charset", "ISO8859-5"}, 0xB6, 0x0416},
      // An X11 font in the charset its CHARSET_REGISTRY names.
      {fixture_font("8x13-ISO8859-2.pcf.gz").string(), {}, 0xA3, 0x0141},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + " " + std::to_string(c.point));
    std::vector<std::string> args = {"convert", c.source, "--unicode", "-fo", dir.path("U.FNT")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome r = kdj_font(args);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_sound(dir.path("U.FNT"));
    const FontxView made(slurp(dir.path("U.FNT"))),
        source(slurp(c.source.ends_with(".pcf.gz") ? latin2 : c.source));
    EXPECT_EQ(made.glyph(c.point), source.glyph(c.byte));
    if (c.source == jis) {
      EXPECT_EQ(made.glyph(0x005C), "");
      EXPECT_EQ(made.glyph(0x007E), "");
    }
  }
}

// check and info say a single-byte font's charset and why: --charset, the file's name, the
// glyphs (the same fonts renamed), else JIS X 0201, assumed.
TEST(Charsets, CheckAndInfoSayTheCharsetAndWhy) {
  TempDir dir;
  const std::string latin2 = made_from(dir, "8x13-ISO8859-2.pcf.gz", "font8x13-ISO8859-2.fnt");
  const std::string koi8 = made_from(dir, "6x13-KOI8-R.pcf.gz", "font6x13-KOI8-R.fnt");
  const std::string plain_latin2 = dir.write("LATIN.FNT", slurp(latin2));
  const std::string plain_koi8 = dir.write("CYRIL.FNT", slurp(koi8));
  const std::string plain_kana = dir.write("KANA.FNT", slurp(fixture_font("ILGH16XB.FNT")));
  // ASCII alone: nothing at 80h..FFh says what the font is.
  std::string ascii = slurp(plain_latin2);
  const size_t glyph = 13;
  std::fill(ascii.begin() + 17 + 0x80 * glyph, ascii.end(), '\0');
  const std::string blank_high = dir.write("ASCII.FNT", ascii);
  const struct {
    std::string file;
    std::vector<std::string> options;
    std::string said;
  } cases[] = {
      {latin2, {}, "ISO8859-2 (from the file's name)"},
      {koi8, {}, "KOI8-R (from the file's name)"},
      {plain_latin2, {}, "ISO8859-2 (from the glyphs: "},
      {plain_koi8, {}, "KOI8-R (from the glyphs: "},
      {plain_kana, {}, "JISX0201 (from the glyphs: "},
      {plain_kana, {"--charset", "koi8-u"}, "KOI8-U (given with --charset)"},
      {blank_high, {}, "JISX0201 (assumed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const char* command : {"check", "info"}) {
      std::vector<std::string> args = {command, c.file};
      args.insert(args.end(), c.options.begin(), c.options.end());
      Outcome r = kdj_font(args);
      EXPECT_EQ(r.status, 0) << r.err;
      const std::string line =
          std::string(command) == "check" ? "  charset:    " + c.said : "single-byte " + c.said;
      EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
  }
  Outcome json = kdj_font({"check", "--json", plain_koi8});
  EXPECT_NE(json.out.find("\"charset\":\"KOI8-R\",\"charset_from\":\"glyphs\""), std::string::npos)
      << json.out;
  Outcome wrong = kdj_font({"info", "--charset", "ISO8859-12", latin2});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--charset ISO8859-12 is none of"), std::string::npos) << wrong.err;
}

// An 8 x 16 and a 16 x 16 font: refused with both cells named, unless --size gives one; then
// the report says how many glyphs its edge cut.
TEST(Charsets, SourcesOfDifferentCellsNeedASize) {
  TempDir dir;
  const std::string half = fixture_font("ILGH16XB.FNT").string(),
                    full = fixture_font("ILGZ16XB.FNT").string();
  Outcome refused = kdj_font({"convert", full, half, "-o", dir.path("M.FNT")});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find(full + " is 16x16 and " + half + " 8x16; give the cell with --size"),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path("M.FNT")));
  Outcome cut = kdj_font({"convert", full, half, "--size", "8x16", "-o", dir.path("M.FNT")});
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_NE(cut.out.find("8802 cut off at the cell's edge"), std::string::npos) << cut.out;
}

// A font whose glyphs a display library's reader cannot take is written with a warning that
// names the reader; one they all take, without.
TEST(Charsets, NewAndConvertWarnOfReadersThatCannotReadTheFont) {
  TempDir dir;
  const std::string kanji = fixture_font("ILGZ16XB.FNT").string();
  const struct {
    const char* size;
    const char* warning;  // nullptr: none
  } cases[] = {
      {"32x32", nullptr},
      {"40x40", "h-nari's file reader (FsFontx) cannot read its 200-byte glyphs"},
      {"64x64", "nor hagl (it keeps a glyph's size in one byte, which wraps past 255, to 0 at"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Outcome r = kdj_font(
        {"convert", kanji, "--size", c.size, "--codes", "8140-817E", "-fo", dir.path("BIG.FNT")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path("BIG.FNT")));
    if (c.warning) {
      EXPECT_NE(r.err.find("BIG.FNT: warning: nopnop2002's reader and "), std::string::npos)
          << r.err;
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    } else
      EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    Outcome made = kdj_font({"new", "--size", c.size, "--codes", "8140-8142", "--font", kanji,
                             "-fo", dir.path("NEW.FNT")});
    EXPECT_EQ(made.err.find("warning:") != std::string::npos, c.warning != nullptr) << made.err;
  }
}

// With a 7 x 13 font coded in Unicode listed (X11's 7x13), a 7 x 13 Unicode font draws from
// it: the bitmap font of the cell, for the codes it covers.
TEST(Charsets, ABitmapFontOfTheCellDrawsAUnicodeFont) {
  TempDir dir;
  const std::string x11 = fixture_font("7x13.pcf.gz").string();
  ::setenv("KDJ_FONTS", x11.c_str(), 1);
  Outcome r = kdj_font({"new", "--size", "7x13", "--unicode", "--codes", "U+0400-U+045F", "-o",
                        dir.path("CYR.FNT")});
  ::unsetenv("KDJ_FONTS");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("96 drawn from " + x11), std::string::npos) << r.out;
  Outcome reference = kdj_font(
      {"convert", x11, "--unicode", "--codes", "U+0400-U+045F", "-o", dir.path("REF.FNT")});
  ASSERT_EQ(reference.status, 0) << reference.err;
  const FontxView made(slurp(dir.path("CYR.FNT"))), ref(slurp(dir.path("REF.FNT")));
  for (uint16_t point = 0x0400; point <= 0x045F; ++point)
    ASSERT_EQ(made.glyph(point), ref.glyph(point)) << std::hex << point;
}

}  // namespace
}  // namespace kdjtest
