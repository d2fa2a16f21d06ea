// kdj-font new: every size and code space makes a sound file, glyph for glyph what the
// editor's font driver draws; texts make subsets; Unicode-coded fonts read as display
// libraries read them.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include <unistd.h>

#include <set>

#include "glyphs/fonts.h"
#include "making.h"
#include "pc/font_driver.h"
#include "support/memory_limit.h"

namespace kdjtest {
namespace {

struct SpaceCase {
  const char* size;
  std::vector<std::string> options;
  size_t glyphs;  // in the file
  size_t blocks;  // 0: single-byte; else as many as the runs of the codes, or this many
};

// Runs of consecutive codes.
size_t runs(const std::vector<uint16_t>& codes) {
  size_t n = 0;
  for (size_t i = 0; i < codes.size(); ++i) n += i == 0 || codes[i] != codes[i - 1] + 1;
  return n;
}

class NewSpaces : public testing::TestWithParam<SpaceCase> {};

TEST_P(NewSpaces, MakesSoundFilesOfTheCodes) {
  const SpaceCase& c = GetParam();
  TempDir dir;
  std::vector<std::string> args = {"new", "--size", c.size, "-o", dir.path("OUT.FNT")};
  args.insert(args.end(), c.options.begin(), c.options.end());
  Outcome made = kdj_font(args);
  ASSERT_EQ(made.status, 0) << made.err;
  expect_sound(dir.path("OUT.FNT"));
  FontxView view(slurp(dir.path("OUT.FNT")));
  EXPECT_EQ(view.codes().size(), c.glyphs);
  if (c.blocks) {
    EXPECT_EQ(view.blocks.size(), runs(view.codes()));
    if (c.blocks > 1) {
      EXPECT_EQ(view.blocks.size(), c.blocks);
    }
  } else {
    EXPECT_FALSE(view.double_byte());
  }
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(c.size, "%dx%d", &w, &h), 2);
  EXPECT_EQ(view.width, w);
  EXPECT_EQ(view.height, h);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NewSpaces,
    testing::Values(SpaceCase{"16x16", {"--codes", "jis0208"}, 6879, 1},
                    SpaceCase{"8x16", {"--codes", "jisx0201"}, 256, 0},
                    SpaceCase{"8x16", {"--codes", "ascii"}, 256, 0},
                    SpaceCase{"12x24", {"--codes", "latin1"}, 256, 0},
                    SpaceCase{"24x24", {"--codes", "nonkanji"}, 524, 1},
                    SpaceCase{"32x32", {"--codes", "level1"}, 2965, 32},
                    SpaceCase{"48x48", {"--codes", "level2"}, 3390, 1},
                    SpaceCase{
                        "64x64", {"--codes", "8140-84BE,889F-9872"}, 3 * 188 + 126 + 2965, 40},
                    SpaceCase{"16x16", {"--codes", "grid"}, 8836, 94},
                    SpaceCase{"13x13", {"--codes", "nonkanji,level1"}, 524 + 2965, 1},
                    SpaceCase{"1x1", {"--codes", "ascii"}, 256, 0},
                    SpaceCase{"255x255", {"--codes", "8140-8142"}, 3, 1}));

// The Unicode codes of JIS X 0208 make far more than 255 runs; they are packed.
TEST(NewUnicode, PacksRunsIntoAtMost255BlocksAndReportsTheCost) {
  TempDir dir;
  Outcome made = kdj_font(
      {"new", "--size", "16x16", "--codes", "jis0208", "--unicode", "-o", dir.path("U.FNT")});
  ASSERT_EQ(made.status, 0) << made.err;
  expect_sound(dir.path("U.FNT"));
  FontxView view(slurp(dir.path("U.FNT")));
  EXPECT_EQ(view.blocks.size(), 255u);
  EXPECT_NE(made.out.find("blank glyphs fill the gaps"), std::string::npos) << made.out;
}

// As display libraries read them: scan the blocks for the 16-bit code.
TEST(NewUnicode, DisplayLibrariesFindEachCharacterByItsCodePoint) {
  TempDir dir;
  const std::string jiskan = std::string(kX11) + "jiskan16.pcf.gz";
  ASSERT_EQ(kdj_font({"new", "--size", "16x16", "--codes", "jis0208", "--unicode", "--font", jiskan,
                      "-o", dir.path("U.FNT")})
                .status,
            0);
  ASSERT_EQ(kdj_font({"new", "--size", "16x16", "--codes", "jis0208", "--unicode", "--map", "jis",
                      "--font", jiskan, "-o", dir.path("J.FNT")})
                .status,
            0);
  auto cp932 = glyphs_by_code(slurp(dir.path("U.FNT")));
  auto jis = glyphs_by_code(slurp(dir.path("J.FNT")));
  auto find = [](const auto& glyphs, uint16_t code) {
    for (const auto& [c, g] : glyphs)
      if (c == code) return g;
    return std::string();
  };
  pc::FontDriver driver(jiskan);
  uint16_t status;
  pc::FontReader* reader = driver.query(pc::GlyphKind::double_byte, 16, 16, status);
  ASSERT_NE(reader, nullptr);
  struct Char {
    uint16_t sjis, cp932, jis;  // its Shift-JIS code, its code point in each mapping
  };
  for (Char ch :
       {Char{0x82A0, 0x3042, 0x3042}, Char{0x889F, 0x4E9C, 0x4E9C}, Char{0x8160, 0xFF5E, 0x301C},
        Char{0x8161, 0x2225, 0x2016}, Char{0xEAA2, 0x7464, 0x7464}}) {
    std::string expected(32, '\0');
    ASSERT_EQ(reader->read(ch.sjis, reinterpret_cast<uint8_t*>(expected.data())), 0);
    EXPECT_EQ(find(cp932, ch.cp932), expected) << std::hex << ch.sjis;
    EXPECT_EQ(find(jis, ch.jis), expected) << std::hex << ch.sjis;
  }
}

// Debian's Japanese bitmap fonts through kdj-font and through the editor's driver.
struct DriverCase {
  const char* font;  // in the X11 folder
  pc::GlyphKind kind;
  const char* size;
  const char* codes;
};

class NewFromBitmapFonts : public testing::TestWithParam<DriverCase> {};

TEST_P(NewFromBitmapFonts, GlyphForGlyphWhatTheFontDriverDraws) {
  const DriverCase& c = GetParam();
  TempDir dir;
  const std::string font = std::string(kX11) + c.font;
  Outcome made =
      kdj_font({"new", "--size", c.size, "--codes", c.codes, "--font", font, "-o", dir.path("F")});
  ASSERT_EQ(made.status, 0) << made.err;
  expect_sound(dir.path("F"));
  FontxView view(slurp(dir.path("F")));
  pc::FontDriver driver(font);
  uint16_t status;
  pc::FontReader* reader = driver.query(c.kind, static_cast<uint8_t>(view.width),
                                        static_cast<uint8_t>(view.height), status);
  ASSERT_NE(reader, nullptr);
  size_t compared = 0, lit = 0;
  for (uint16_t code : view.codes()) {
    std::string expected(view.bytes_per_glyph, '\0');
    bool has = reader->read(code, reinterpret_cast<uint8_t*>(expected.data())) == 0;
    std::string glyph = view.glyph(code);
    // jisx0201 is ASCII and half-width katakana; the driver's line graphics are no part of it.
    bool in_space = c.kind == pc::GlyphKind::double_byte || (code >= 0x20 && code <= 0x7E) ||
                    (code >= 0xA1 && code <= 0xDF);
    if (!has || !in_space) expected.assign(view.bytes_per_glyph, '\0');
    EXPECT_EQ(glyph, expected) << std::hex << code;
    compared += has;
    lit += glyph.find_first_not_of('\0') != std::string::npos;
  }
  EXPECT_GT(compared, 90u);
  EXPECT_GT(lit, 90u);
}

INSTANTIATE_TEST_SUITE_P(
    Debian, NewFromBitmapFonts,
    testing::Values(DriverCase{"jiskan16.pcf.gz", pc::GlyphKind::double_byte, "16x16", "jis0208"},
                    DriverCase{"jiskan24.pcf.gz", pc::GlyphKind::double_byte, "24x24", "grid"},
                    DriverCase{"shnmk16.pcf.gz", pc::GlyphKind::double_byte, "16x16", "jis0208"},
                    DriverCase{"k14.pcf.gz", pc::GlyphKind::double_byte, "14x14", "nonkanji"},
                    DriverCase{"8x16rk.pcf.gz", pc::GlyphKind::single_byte, "8x16", "jisx0201"},
                    DriverCase{"shnm8x16r.pcf.gz", pc::GlyphKind::single_byte, "8x16",
                               "jisx0201"}));

// Without --font: the installed fonts, as the editor's driver has them; codes the first font
// lacks come from the next.
TEST(NewFromInstalledFonts, TheDriversFirstFontFirstThenTheOthers) {
  TempDir dir;
  unsetenv("KDJ_FONTS");
  Outcome made =
      kdj_font({"new", "--size", "24x24", "--codes", "jis0208", "-o", dir.path("J24.FNT")});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("6877 drawn from /usr/share/fonts/X11/misc/jiskan24.pcf.gz"),
            std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("2 drawn from"), std::string::npos) << made.out;  // 凜 and 熙
  FontxView view(slurp(dir.path("J24.FNT")));
  pc::FontDriver driver("");
  uint16_t status;
  pc::FontReader* reader = driver.query(pc::GlyphKind::double_byte, 24, 24, status);
  ASSERT_NE(reader, nullptr);
  for (uint16_t code : view.codes()) {
    std::string expected(72, '\0');
    if (reader->read(code, reinterpret_cast<uint8_t*>(expected.data())) == 0) {
      ASSERT_EQ(view.glyph(code), expected) << std::hex << code;
    } else {
      EXPECT_TRUE(code == 0xEAA3 || code == 0xEAA4) << std::hex << code;
      EXPECT_NE(view.glyph(code), std::string(72, '\0')) << std::hex << code;
    }
  }
}

TEST(NewText, HoldsExactlyTheCharactersOfTheText) {
  TempDir dir;
  std::string text = dir.write("messages.txt", "温度：２５℃\n湿度：６０％\n設定を保存しました。\n");
  Outcome made = kdj_font({"new", "--size", "16x16", "--text", text, "-o", dir.path("S.FNT")});
  ASSERT_EQ(made.status, 0) << made.err;
  expect_sound(dir.path("S.FNT"));
  FontxView view(slurp(dir.path("S.FNT")));
  std::vector<uint16_t> codes = view.codes();
  // 温度：２５℃湿６０％設定を保存しました。 in Shift-JIS, ascending.
  std::set<uint16_t> expected = {0x89B7, 0x9378, 0x8146, 0x8254, 0x8251, 0x818E, 0x8EBC,
                                 0x8255, 0x824F, 0x8193, 0x90DD, 0x92E8, 0x82F0, 0x95DB,
                                 0x91B6, 0x82B5, 0x82DC, 0x82BD, 0x8142};
  EXPECT_EQ(std::set<uint16_t>(codes.begin(), codes.end()), expected);
  EXPECT_EQ(codes.size(), expected.size());
  for (uint16_t code : codes)
    EXPECT_NE(view.glyph(code), std::string(32, '\0')) << std::hex << code;
}

TEST(NewText, ACharacterWithNoShiftJisCodeIsNamedAndLeftOut) {
  TempDir dir;
  std::string text = dir.write("t.txt", "吉𠮷A");
  Outcome made = kdj_font({"new", "--size", "16x16", "--text", text, "-o", dir.path("S.FNT")});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.err.find("U+20BB7"), std::string::npos) << made.err;
  EXPECT_NE(made.err.find("U+0041"), std::string::npos) << made.err;
  EXPECT_EQ(FontxView(slurp(dir.path("S.FNT"))).codes(), std::vector<uint16_t>{0x8B67});
}

// Fonts named with --font are tried in order for each code; a bitmap font of another size is
// placed on the cell by its baseline.
TEST(NewFonts, FirstFontThatHasTheGlyphWinsAndEachIsCounted) {
  TempDir dir;
  Outcome made =
      kdj_font({"new", "--size", "16x16", "--codes", "jis0208", "--font",
                std::string(kX11) + "k14.pcf.gz", "--font", kIpaGothic, "-o", dir.path("F")});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("6877 drawn from " + std::string(kX11) + "k14.pcf.gz (14 dots high"),
            std::string::npos)
      << made.out;
  EXPECT_NE(made.out.find("2 drawn from " + std::string(kIpaGothic)), std::string::npos)
      << made.out;
  // k14's baseline is 2 dots above its foot (ascent 12, descent 2): on a 16-dot cell the glyphs
  // move down one row, so row 0 and row 15 stay empty for a full-height kanji.
  FontxView view(slurp(dir.path("F")));
  pc::FontDriver k14(std::string(kX11) + "k14.pcf.gz");
  uint16_t status;
  pc::FontReader* reader = k14.query(pc::GlyphKind::double_byte, 14, 14, status);
  ASSERT_NE(reader, nullptr);
  std::string small(28, '\0');
  ASSERT_EQ(reader->read(0x889F, reinterpret_cast<uint8_t*>(small.data())), 0);
  std::string glyph = view.glyph(0x889F);
  for (int row = 0; row < 14; ++row)
    EXPECT_EQ(glyph.substr((row + 1) * 2, 2), small.substr(row * 2, 2)) << row;
  EXPECT_EQ(glyph.substr(0, 2), std::string(2, '\0'));
}

TEST(NewFaults, BadRequestsFailWithExitTwoAndWriteNothing) {
  TempDir dir;
  const std::string out = dir.path("OUT.FNT");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"new", "--size", "0x16", "--codes", "ascii", "-o", out},
           {"new", "--size", "256x16", "--codes", "ascii", "-o", out},
           {"new", "--size", "16", "--codes", "ascii", "-o", out},
           {"new", "--size", "16x16", "--codes", "kanji", "-o", out},
           {"new", "--size", "16x16", "--codes", "ascii,jis0208", "-o", out},
           {"new", "--size", "16x16", "--codes", "84BE-8140", "-o", out},
           {"new", "--size", "8x16", "--codes", "ascii", "--unicode", "-o", out},
           {"new", "--size", "16x16", "-o", out},
           {"new", "--size", "16x16", "--codes", "jis0208", "--map", "euc", "-o", out},
           {"new", "--size", "16x16", "--text", dir.path("missing.txt"), "-o", out},
           {"new", "--size", "16x16", "--text", dir.write("bad.txt", "\xff\xfe"), "-o", out},
           {"new", "--size", "16x16", "--codes", "jis0208", "--font", dir.write("x.ttf", "junk"),
            "-o", out},
       }) {
    Outcome made = kdj_font(args);
    EXPECT_EQ(made.status, 2) << args[2] << " " << args[4];
    EXPECT_TRUE(made.err.starts_with("kdj-font: ")) << made.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << made.err;
  }
}

// The registry of a bitmap font, as FreeType reads it: "ISO8859-1", "JISX0201.1976-0", ...
std::string registry_of(const std::string& path) {
  FT_Library library;
  if (FT_Init_FreeType(&library)) return "";
  FT_Face face;
  std::string registry;
  if (FT_New_Face(library, path.c_str(), 0, &face) == 0) {
    const char *encoding = nullptr, *name = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &name) == 0 && name)
      registry = std::string(name) + "-" + (encoding ? encoding : "");
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return registry;
}

// ascii and latin1 come from fonts coded in ISO 8859-1 or Unicode (5Ch a backslash, 7Eh a
// tilde), jisx0201 from JIS X 0201 ones first: every code of each space is checked against
// the font of the right registry that drew it.
TEST(NewSingleByte, EachSpaceComesFromAFontOfItsRegistry) {
  unsetenv("KDJ_FONTS");
  TempDir dir;
  for (const char* size : {"8x16", "6x12", "12x24"}) {
    for (const std::string space : {"ascii", "latin1", "jisx0201"}) {
      Outcome made =
          kdj_font({"new", "--size", size, "--codes", space, "-o", dir.path("S.FNT"), "--force"});
      ASSERT_EQ(made.status, 0) << made.err;
      // "  95 drawn from PATH": the first font.
      const size_t from = made.out.find(" drawn from ");
      ASSERT_NE(from, std::string::npos) << made.out;
      const size_t start = from + 12;
      const std::string font = made.out.substr(start, made.out.find('\n', start) - start);
      const std::string registry = registry_of(font);
      if (space == "jisx0201")
        EXPECT_TRUE(registry.starts_with("JISX0201")) << size << " " << space << ": " << font;
      else
        EXPECT_TRUE(registry == "ISO8859-1" || registry.starts_with("ISO10646"))
            << size << " " << space << ": " << font << " is " << registry;
      FontxView view(slurp(dir.path("S.FNT")));
      glyphs::Fonts fonts(font);
      glyphs::Face* face =
          fonts.face(glyphs::GlyphKind::single_byte, static_cast<uint8_t>(view.width),
                     static_cast<uint8_t>(view.height));
      ASSERT_NE(face, nullptr) << font;
      std::vector<uint16_t> codes;
      for (uint16_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
      for (uint16_t c = space == "latin1" ? 0xA0 : 0xA1; c <= (space == "latin1" ? 0xFF : 0xDF);
           ++c)
        if (space != "ascii") codes.push_back(c);
      size_t compared = 0;
      for (uint16_t code : codes) {
        std::string expected(view.bytes_per_glyph, '\0');
        auto* out = reinterpret_cast<uint8_t*>(expected.data());
        // Latin-1's upper half by its code points, the rest by their bytes.
        const bool has = space == "latin1" && code >= 0xA0 ? face->read_unicode(code, out)
                                                           : face->read(code, out);
        if (!has) continue;
        EXPECT_EQ(view.glyph(code), expected) << size << " " << space << " " << std::hex << code;
        ++compared;
      }
      EXPECT_GE(compared, space == "ascii" ? 95u : 150u) << size << " " << space;
    }
  }
}

// Codes the first font lacks come from the next, and the summary says styles may be mixed;
// --no-fallback draws from the first alone and lists what it lacks.
TEST(NewFonts, NoFallbackKeepsToTheFirstFont) {
  TempDir dir;
  // shnmk16.fnt's table lacks EA80..EAA4: those come from the second font.
  const std::string shinonome = fixture_font("shnmk16.fnt").string(),
                    ipa = fixture_font("ILGZ16XB.FNT").string();
  Outcome mixed = kdj_font({"new", "--size", "16x16", "--codes", "jis0208", "--font", shinonome,
                            "--font", ipa, "-o", dir.path("M.FNT")});
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.out.find("  6842 drawn from " + shinonome + "\n"), std::string::npos)
      << mixed.out;
  EXPECT_NE(mixed.out.find("  37 drawn from " + ipa + "\n"), std::string::npos) << mixed.out;
  EXPECT_NE(mixed.out.find("  2 fonts drew the glyphs: their styles may be mixed (--no-fallback "
                           "draws from the first alone)\n"),
            std::string::npos)
      << mixed.out;
  Outcome alone = kdj_font({"new", "--size", "16x16", "--codes", "jis0208", "--font", shinonome,
                            "--font", ipa, "--no-fallback", "-o", dir.path("A.FNT")});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(alone.out.find(ipa), std::string::npos) << alone.out;
  EXPECT_EQ(alone.out.find("styles may be mixed"), std::string::npos) << alone.out;
  EXPECT_NE(alone.out.find("  37 codes no font could draw, left blank (EA80, EA81, "),
            std::string::npos)
      << alone.out;
  FontxView a(slurp(dir.path("A.FNT"))), m(slurp(dir.path("M.FNT")));
  EXPECT_EQ(a.glyph(0xEAA4), std::string(32, '\0'));
  EXPECT_NE(m.glyph(0xEAA4), std::string(32, '\0'));
  EXPECT_EQ(a.glyph(0x889F), m.glyph(0x889F));
}

// A FONTX2 file larger than any table describes, listed in KDJ_FONTS or given with --font:
// the driver passes over it with a warning, and --font then reads only the glyphs its table
// names; nothing is read whole.
TEST(NewFonts, HugeFontFilesAreNotReadWhole) {
  TempDir dir;
  std::string header = "FONTX2HUGE    ";
  header += static_cast<char>(24);
  header += static_cast<char>(24);
  header += static_cast<char>(1);
  header += static_cast<char>(255);
  for (int i = 0; i < 255; ++i) header += std::string("\x40\x81\x7E\x81", 4);  // 8140-817E
  const std::string huge = dir.write("HUGE.FNT", header);
  ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 34), 0);  // 16 GiB
  ::setenv("KDJ_FONTS", huge.c_str(), 1);
  Outcome listed =
      kdj_font_program({"new", "--size", "24x24", "--codes", "8140-817E", "-o", dir.path("L.FNT")},
                       [] { limit_address_space(rlim_t{1} << 30); });
  ::unsetenv("KDJ_FONTS");
  EXPECT_EQ(listed.status, 2);
  EXPECT_NE(listed.err.find("kdj-font: KDJ_FONTS: " + huge +
                            " is 17179869184 bytes, more than any "
                            "FONTX2 font; skipped\n"),
            std::string::npos)
      << listed.err;
  EXPECT_NE(listed.err.find("new: no font offers 24x24 glyphs"), std::string::npos) << listed.err;
  Outcome given = kdj_font_program(
      {"new", "--size", "24x24", "--codes", "8140-817E", "--font", huge, "-o", dir.path("G.FNT")},
      [] { limit_address_space(rlim_t{1} << 30); });
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_NE(given.out.find("63 drawn from " + huge), std::string::npos) << given.out;
}

}  // namespace
}  // namespace kdjtest
