// Fonts as text: every fixture written as yaff comes back through convert byte for byte (a
// faulty one as convert reads the file itself), a yaff as monobit writes it from a FONTX2 file
// gives every glyph under its code, Unifont hex round trips at 8x16 and 16x16 and refuses
// other sizes, and broken text is refused with its line.
#include <algorithm>
#include <filesystem>
#include <set>

#include "fontmake/text_font_reader.h"
#include "making.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

enum class Back : uint8_t {
  itself,     // a sound file: the very file
  as_read,    // a faulty one: the file convert makes of the fixture itself
  as_read_u,  // the same, coded in Unicode (convert --unicode)
};

struct Fixture {
  const char* file;
  Back back;
};

const std::vector<Fixture> kFixtures = {
    {"ILGH16XB.FNT", Back::itself},
    {"ILGH24XB.FNT", Back::itself},
    {"ILGH24XF.FNT", Back::itself},
    {"ILGH32XB.FNT", Back::itself},
    {"ILGZ16XB.FNT", Back::itself},
    {"ILGZ24XB.FNT", Back::itself},
    {"ILGZ32XB.FNT", Back::itself},
    {"MDA_9x14.fnt", Back::itself},
    {"font10x20-ISO8859-1.fnt", Back::itself},
    {"font5x7-ISO8859-1.fnt", Back::itself},
    {"font6x8.fnt", Back::itself},
    {"font7x14-JISX0201.1976-0.fnt", Back::itself},
    {"font9x15-ISO8859-1.fnt", Back::itself},
    {"ib8x8u.fnt", Back::itself},
    {"shnmk16.fnt", Back::as_read},        // glyphs past its table
    {"font12x13ja.fnt", Back::as_read_u},  // a wrapped block count
    {"font9x15.fnt", Back::as_read_u},     // wrapped, repeated blocks, dots past the width
    {"font7x14.fnt", Back::as_read_u},     // repeated FFFF-FFFF blocks
    {"unscii-8.fnt", Back::as_read_u},     // a table that matches no glyphs
};

// Every font of tests/fixtures has a row above.
TEST(Yaff, TheTableHoldsEveryFixture) {
  std::set<std::string> listed, found;
  for (const Fixture& f : kFixtures) listed.insert(f.file);
  for (const auto& entry : fs::directory_iterator(fixture_font("ILGZ16XB.FNT").parent_path())) {
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if (ext == ".fnt" || ext == ".FNT") found.insert(name);
  }
  EXPECT_EQ(listed, found);
}

class YaffRoundTrip : public testing::TestWithParam<Fixture> {};

TEST_P(YaffRoundTrip, ExportThenConvertGivesTheFileBack) {
  const Fixture& f = GetParam();
  TempDir dir;
  const std::string source = fixture_font(f.file).string();
  Outcome exported = kdj_font({"export", source, "-o", dir.path("font.yaff")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  Outcome converted = kdj_font({"convert", dir.path("font.yaff"), "-o", dir.path("BACK.FNT")});
  ASSERT_EQ(converted.status, 0) << converted.err;
  expect_sound(dir.path("BACK.FNT"));
  std::string expected = slurp(source);
  if (f.back != Back::itself) {
    std::vector<std::string> args = {"convert", source, "-o", dir.path("READ.FNT")};
    if (f.back == Back::as_read_u) args.push_back("--unicode");
    ASSERT_EQ(kdj_font(args).status, 0);
    expected = slurp(dir.path("READ.FNT"));
  }
  EXPECT_TRUE(slurp(dir.path("BACK.FNT")) == expected) << converted.out;
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, YaffRoundTrip, testing::ValuesIn(kFixtures));

// A glyph as yaff rows.
std::string rows_of(const std::string& glyph, int width, int height) {
  std::string rows;
  const int stride = (width + 7) / 8;
  for (int y = 0; y < height; ++y) {
    rows += "    ";
    for (int x = 0; x < width; ++x)
      rows +=
          static_cast<uint8_t>(glyph[static_cast<size_t>(y * stride + x / 8)]) & (0x80 >> (x % 8))
              ? '@'
              : '.';
    rows += "\n";
  }
  return rows;
}

// A yaff coded as a Shift-JIS FONTX2 file is: a glyph under a code below 100h has no code
// there, and is counted as such.
TEST(Yaff, ASingleByteCodeInAShiftJisFontIsLeftOutAndCounted) {
  TempDir dir;
  const std::string source = fixture_font("ILGZ16XB.FNT").string();
  ASSERT_EQ(kdj_font({"export", source, "--format", "yaff", "-o", dir.path("out")}).status, 0);
  const std::string yaff =
      dir.write("low.yaff", slurp(dir.path("out")) + "\n0x0041:\n" +
                                rows_of(FontxView(slurp(source)).glyph(0x889F), 16, 16));
  Outcome converted = kdj_font({"convert", yaff, "-o", dir.path("OUT.FNT")});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_NE(converted.out.find(yaff + ": 1 glyphs with no code of SHIFT_JIS-FONTX2 left out\n"),
            std::string::npos)
      << converted.out;
}

TEST(Yaff, GlyphsStandUnderTheirCodeAndCharacter) {
  TempDir dir;
  const std::string source = fixture_font("ILGZ16XB.FNT").string();
  ASSERT_EQ(kdj_font({"export", source, "--format", "yaff", "-o", dir.path("out")}).status, 0);
  const std::string yaff = slurp(dir.path("out"));
  EXPECT_TRUE(
      yaff.starts_with("yaff: 1.0.4\nname: ILGZ16XB\nspacing: character-cell\n"
                       "cell-size: 16x16\nencoding: shift-jis\n"))
      << yaff.substr(0, 200);
  FontxView font(slurp(source));
  EXPECT_NE(yaff.find("\n0x889f:\nu+4e9c:\n" + rows_of(font.glyph(0x889F), 16, 16)),
            std::string::npos);
  // A single-byte font's codes have two digits; a Unicode-coded font's four, and their
  // characters.
  ASSERT_EQ(
      kdj_font({"export", fixture_font("font6x8.fnt").string(), "-o", dir.path("s.yaff")}).status,
      0);
  FontxView six(slurp(fixture_font("font6x8.fnt").string()));
  EXPECT_NE(slurp(dir.path("s.yaff")).find("\n0x41:\n" + rows_of(six.glyph(0x41), 6, 8)),
            std::string::npos);
  ASSERT_EQ(
      kdj_font({"export", fixture_font("MDA_9x14.fnt").string(), "-o", dir.path("u.yaff")}).status,
      0);
  EXPECT_NE(slurp(dir.path("u.yaff")).find("\nencoding: unicode\n"), std::string::npos);
  EXPECT_NE(slurp(dir.path("u.yaff")).find("\n0x0041:\nu+0041:\n"), std::string::npos);
}

// A name the name property cannot hold (NULs, bytes that are not ASCII) is kept as its bytes.
TEST(Yaff, KeepsAnyNameExactly) {
  TempDir dir;
  std::string font = slurp(fixture_font("font6x8.fnt").string());
  for (const std::string& name : {std::string("AB\0\0\0\0\0\0", 8), std::string("\x83\x65X  ZZ "),
                                  std::string(8, ' '), std::string("  LEAD  ")}) {
    font.replace(6, 8, name);
    const std::string path = dir.write("named.fnt", font);
    ASSERT_EQ(kdj_font({"export", path, "-o", dir.path("named.yaff"), "--force"}).status, 0);
    ASSERT_EQ(
        kdj_font({"convert", dir.path("named.yaff"), "-o", dir.path("BACK.FNT"), "--force"}).status,
        0);
    EXPECT_TRUE(slurp(dir.path("BACK.FNT")) == font) << slurp(dir.path("named.yaff")).substr(0, 80);
  }
}

// A byte of Latin-1 as UTF-8, as monobit decodes a FONTX2 name.
std::string latin1(char c) {
  const auto b = static_cast<uint8_t>(c);
  if (b < 0x80) return std::string(1, c);
  return {static_cast<char>(0xC0 | b >> 6), static_cast<char>(0x80 | (b & 0x3F))};
}

// The yaff monobit writes of a FONTX2 file: it reads the blocks the count byte states, names
// each glyph by its code as bytes ("0x41", "0x20", "0x8140", "0x0197") and writes its name,
// spacing and cell, then where it came from; a blank line after each glyph.
std::string monobit_yaff(const std::string& file, const std::string& file_name) {
  FontxView font(file,
                 file[16] ? std::optional<size_t>(static_cast<uint8_t>(file[17])) : std::nullopt);
  std::string name;
  for (char c : font.name) name += latin1(c);
  if (name.front() == ' ' || name.back() == ' ') name = '"' + name + '"';
  std::string out =
      "name: " + name + "\nspacing: character-cell\ncell-size: " + std::to_string(font.width) +
      "x" + std::to_string(font.height) +
      "\nconverter: monobit v0.52.0\nsource-name: " + file_name + "\nsource-format: FONTX\n\n";
  size_t at = font.header_length;
  auto glyph = [&](uint32_t code) {
    char label[16];
    std::snprintf(label, sizeof label, code > 0xFF ? "0x%04x:\n" : "0x%02x:\n", code);
    out += label + rows_of(file.substr(at, font.bytes_per_glyph), font.width, font.height) + "\n";
    at += font.bytes_per_glyph;
  };
  if (!font.double_byte())
    for (uint32_t c = 0; c < 256; ++c) glyph(c);
  for (auto [first, last] : font.blocks)
    for (uint32_t c = first; c <= last; ++c) glyph(c);
  return out;
}

TEST(Yaff, MonobitsYaffOfAFontx2FileGivesEveryGlyphUnderItsCode) {
  for (const char* name : {"font6x8.fnt", "MDA_9x14.fnt", "font7x14.fnt", "ILGZ24XB.FNT"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string file = slurp(fixture_font(name).string());
    const std::string yaff = dir.write("monobit.yaff", monobit_yaff(file, name));
    Outcome converted = kdj_font({"convert", yaff, "-o", dir.path("OUT.FNT")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    expect_sound(dir.path("OUT.FNT"));
    EXPECT_TRUE(glyphs_by_code(slurp(dir.path("OUT.FNT"))) == glyphs_by_code(file));
    EXPECT_EQ(FontxView(slurp(dir.path("OUT.FNT"))).name, FontxView(file).name);
  }
}

// A yaff of characters alone (as monobit writes a BDF font's, with older labels too) is a
// Unicode font; convert makes it Shift-JIS or keeps its code points, as for a BDF font.
TEST(Yaff, CharactersAloneMakeAUnicodeFont) {
  TempDir dir;
  const FontxView grid(slurp(fixture_font("ILGZ16XB.FNT").string()));
  std::string yaff =
      "name: Chars\nspacing: character-cell\ncell-size: 16x16\n"
      "encoding: iso10646-1\n\n";
  const std::vector<std::pair<std::string, uint16_t>> labels = {
      {"u+4e9c", 0x889F}, {"'\xE3\x81\x82'", 0x82A0}, {"\xE3\x82\xA2", 0x8341}};
  for (const auto& [label, code] : labels)
    yaff += label + ":\n\"tag\":\n" + rows_of(grid.glyph(code), 16, 16) + "\n";
  const std::string path = dir.write("chars.yaff", yaff);
  ASSERT_EQ(kdj_font({"convert", path, "-o", dir.path("S.FNT")}).status, 0);
  ASSERT_EQ(kdj_font({"convert", path, "--unicode", "-o", dir.path("U.FNT")}).status, 0);
  const FontxView sjis(slurp(dir.path("S.FNT"))), unicode(slurp(dir.path("U.FNT")));
  const uint16_t points[] = {0x4E9C, 0x3042, 0x30A2};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(sjis.glyph(labels[i].second), grid.glyph(labels[i].second)) << labels[i].first;
    EXPECT_EQ(unicode.glyph(points[i]), grid.glyph(labels[i].second)) << labels[i].first;
  }
  EXPECT_EQ(sjis.name, "Chars   ");
}

// A character label is one well-formed UTF-8 character: an overlong form, a surrogate or bytes
// cut short give no character, so the glyph is passed over as one without a code, never put
// under the code point the bytes would give read loosely.
TEST(Yaff, ALabelOfBytesThatAreNoCharacterGivesNoCode) {
  for (const std::string label : {"'\xC1\x81'", "\xE0\x81\x81", "'\xED\xA0\x80'", "'\xE3\x81'"}) {
    SCOPED_TRACE(testing::PrintToString(label));
    fontmake::FaceReading r =
        fontmake::read_yaff("cell-size: 3x1\n\n" + label + ":\n    .@.\n\n'B':\n    @@.\n");
    ASSERT_TRUE(r) << r.message();
    std::vector<int32_t> encodings;
    for (const glyphs::BitmapGlyph& g : r->face.glyphs) encodings.push_back(g.encoding);
    EXPECT_EQ(encodings, (std::vector<int32_t>{-1, 'B'}));
  }
}

TEST(Yaff, BrokenTextIsRefusedWithItsLine) {
  using fontmake::FaceError;
  const struct {
    std::string text;
    FaceError kind;
    std::string message;
  } cases[] = {
      {"name: x\n\n0x41:\n    .@.\n    .@\n", FaceError::malformed,
       "line 5: a row of 2 dots in a glyph of 3"},
      {"name: x\n0x41:\n", FaceError::malformed, "line 2: a label without a glyph"},
      {"name: x\njunk\n", FaceError::malformed, "line 2: neither a property nor a label"},
      {"name: x\n", FaceError::no_glyphs, "holds no glyphs"},
      {"0x12345:\n    @\n", FaceError::charset, "holds code 012345; FONTX2 codes are 16 bits"},
  };
  for (const auto& c : cases) {
    fontmake::FaceReading r = fontmake::read_yaff(c.text);
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind, c.kind) << c.text;
    EXPECT_EQ(r.message(), c.message);
  }
}

TEST(Hex, RoundTripsAt8x16And16x16) {
  for (const char* name : {"ILGH16XB.FNT", "ILGZ16XB.FNT"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const std::string source = fixture_font(name).string();
    Outcome exported = kdj_font({"export", source, "-o", dir.path("font.hex")});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const FontxView font(slurp(source));
    Outcome converted =
        kdj_font({"convert", dir.path("font.hex"), "--name", font.name, "-o", dir.path("B.FNT")});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(slurp(dir.path("B.FNT")) == slurp(source));
  }
  // A line a glyph: its code and its rows in hexadecimal; with --unicode its code point.
  TempDir dir;
  const std::string source = fixture_font("ILGZ16XB.FNT").string();
  std::string digits;
  for (char byte : FontxView(slurp(source)).glyph(0x889F)) {
    char two[3];
    std::snprintf(two, sizeof two, "%02X", static_cast<uint8_t>(byte));
    digits += two;
  }
  ASSERT_EQ(kdj_font({"export", source, "-o", dir.path("s.hex")}).status, 0);
  EXPECT_NE(slurp(dir.path("s.hex")).find("\n889F:" + digits + "\n"), std::string::npos);
  Outcome unicode = kdj_font({"export", source, "--unicode", "-o", dir.path("u.hex")});
  ASSERT_EQ(unicode.status, 0);
  EXPECT_NE(slurp(dir.path("u.hex")).find("\n4E9C:" + digits + "\n"), std::string::npos);
  EXPECT_NE(unicode.err.find("with no Unicode counterpart"), std::string::npos) << unicode.err;
}

TEST(Hex, RefusesOtherSizesAndBrokenLines) {
  TempDir dir;
  Outcome r = kdj_font({"export", fixture_font("font6x8.fnt").string(), "-o", dir.path("x.hex")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("is 6x8 dots; Unifont hex holds glyphs of 8x16 and 16x16 only"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir.path("x.hex")));
  const std::string bad =
      dir.write("bad.hex", "0041:00000000000000000000000000000000\n0042:0000\n");
  r = kdj_font({"convert", bad, "-o", dir.path("B.FNT")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("line 2: a glyph is 32 hex digits (8x16) or 64 (16x16), not 4"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace kdjtest
