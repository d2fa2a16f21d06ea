// kdj-font export: BDF read back by Debian's X11 tools and by FreeType, the C header compiled
// by gcc, and the PNG sheet decoded by libpng.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "fonttool/harness.h"

namespace kdjtest {
namespace {

using Glyphs = std::map<uint32_t, std::string>;

// The test's own Shift-JIS to JIS X 0208: (row, cell) from the lead and trail bytes.
uint16_t jis_of(uint16_t sjis) {
  // A Shift-JIS lead byte covers two JIS rows, so its distance from the base is doubled. 8140:
  // (81h - 70h) * 2 = 22h, then one less for the low half, row 21h. Leads of E0h and up use the
  // base B0h, since A0h-DFh are not lead bytes: EAh gives 74h.
  int lead = sjis >> 8, trail = sjis & 0xFF;
  int row = (lead <= 0x9F ? lead - 0x70 : lead - 0xB0) * 2;  // even row first
  // Trail bytes below 9Fh belong to the odd row of the pair, those from 9Fh up to the even one.
  if (trail < 0x9F) {
    --row;
    // 7Fh is no trail byte, so trails past it move down by one more: 7Eh becomes cell 5Fh and 80h
    // becomes 60h, with no hole between them.
    trail -= trail > 0x7F ? 0x20 : 0x1F;
  } else {
    // 9Fh becomes cell 21h, so 889F gives 3021 and EAA4 gives 7426.
    trail -= 0x7E;
  }
  // The result is the row in the high byte and the cell in the low one, both from 21h, which is
  // also the number BDF takes as ENCODING.
  return static_cast<uint16_t>(row << 8 | trail);
}

// Glyphs with the dots past the width cleared.
std::string masked(std::string g, int width) {
  // Rows are padded to whole bytes, so a 12-dot row takes 2.
  const int stride = (width + 7) / 8;
  // The shift leaves one set bit for each dot used in the last byte. Width 12: FF00h >> 4 = 0FF0h,
  // cut to F0h. Width 16: FF00h >> 8 = FFh, so a full byte stays as it is.
  const uint8_t mask = static_cast<uint8_t>(0xFF00 >> (width - 8 * (stride - 1)));
  // Starts at the last byte of the first row and goes on by whole rows; the other bytes hold no
  // padding.
  for (size_t i = static_cast<size_t>(stride) - 1; i < g.size(); i += static_cast<size_t>(stride))
    g[i] = static_cast<char>(g[i] & mask);
  return g;
}

// ENCODING -> the BITMAP bytes, from any BDF (pcf2bdf's too).
Glyphs bdf_glyphs(const std::string& text, int& chars_line) {
  Glyphs glyphs;
  std::istringstream in(text);
  std::string line, bits;
  long encoding = -1;
  bool bitmap = false;
  // Stays -1 when the text has no CHARS line, so that a missing line cannot pass for a count.
  chars_line = -1;
  while (std::getline(in, line)) {
    // rfind with position 0 tests for a prefix. The space after CHARS matters: without it the
    // CHARSET_REGISTRY property would match too and stoi would throw on its text.
    if (line.rfind("CHARS ", 0) == 0) chars_line = std::stoi(line.substr(6));
    if (line.rfind("ENCODING ", 0) == 0) encoding = std::stol(line.substr(9));
    // The order of the branches matters: ENDCHAR is tested before the hex rows, else it would be
    // parsed as dots.
    if (line == "BITMAP") {
      bitmap = true;
      bits.clear();
    } else if (line == "ENDCHAR") {
      bitmap = false;
      // A repeated encoding overwrites the glyph before it, so the map is then smaller than the
      // CHARS count. The tests compare the two to catch duplicates.
      glyphs[static_cast<uint32_t>(encoding)] = bits;
    } else if (bitmap) {
      // Two hex digits make one byte. BDF pads its rows to whole bytes from the left as FONTX2
      // does, so the joined rows compare directly with a font's glyph bytes.
      for (size_t i = 0; i + 1 < line.size(); i += 2)
        bits += static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
  }
  return glyphs;
}

// The code point of a byte in a charset, through the system's iconv; -1 for a control or a
// byte with none.
long graphic_point(const char* charset, uint16_t code) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  char in = static_cast<char>(code);
  unsigned char out[4] = {};
  char *src = &in, *dst = reinterpret_cast<char*>(out);
  size_t left = 1, room = sizeof out;
  const bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<size_t>(-1) && room == 0;
  iconv_close(cd);
  const long point = out[0] | out[1] << 8 | out[2] << 16;
  return !ok || point < 0x20 || (point >= 0x7F && point < 0xA0) ? -1 : point;
}

// One export to check: the font, the extra options, and the charset registry and encoding that
// FreeType must report for the result.
struct BdfCase {
  const char* file;
  std::vector<std::string> options;
  const char* registry;
  const char* encoding;
  // The BDF encoding of a FONTX2 code, or -1 to leave it out.
  std::function<long(uint16_t)> map;
};

// googletest makes a new fixture object for each test, so the tests do not see each other's output
// files.
class ExportBdf : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so a missing tool is reported once by
  // name and not as a row of failed conversions.
  void SetUp() override {
    ASSERT_TRUE(on_path("bdftopcf")) << "bdftopcf (package xfonts-utils) is not installed";
    ASSERT_TRUE(on_path("pcf2bdf")) << "pcf2bdf (package pcf2bdf) is not installed";
    dir_ = temp_dir();
  }
  void TearDown() override {
    // TearDown runs even when SetUp stopped at a missing tool; dir_ is still empty then and there
    // is nothing to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ExportBdf, X11ToolsAndFreeTypeReadTheSameGlyphs) {
  // Single-byte fonts of other charsets, made from the X11 fonts named so.
  for (const char* name : {"8x13-ISO8859-2", "6x13-KOI8-R"}) {
    Outcome made = kdj_font({"convert", fixture_font(std::string(name) + ".pcf.gz").string(), "-o",
                             (dir_ / ("font" + std::string(name) + ".fnt")).string()});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  const std::string wide =
      fontx2_double("WIDE", 12, 12, {{0x8140, 0x8160}, {0x889F, 0x88FC}, {0xF040, 0xF042}},
                    [](uint16_t c) { return std::string(24, static_cast<char>(c)); });
  write_file(dir_ / "WIDE.FNT", wide);  // spare bits set, and user codes with no JIS code
  const std::vector<BdfCase> cases = {
      {"ILGZ16XB.FNT", {}, "JISX0208.1983", "0", [](uint16_t c) { return long{jis_of(c)}; }},
      {"WIDE.FNT",
       {},
       "JISX0208.1983",
       "0",
       [](uint16_t c) { return c >= 0xF040 ? -1 : long{jis_of(c)}; }},
      {"font7x14-JISX0201.1976-0.fnt",
       {},
       "JISX0201.1976",
       "0",
       [](uint16_t c) { return long{c}; }},
      // A single-byte font's charset from its file's name, or --charset.
      {"font5x7-ISO8859-1.fnt",
       {"--descent", "1"},
       "ISO8859",
       "1",
       [](uint16_t c) { return long{c}; }},
      {"font5x7-ISO8859-1.fnt",
       {"--charset", "cp850"},
       "IBM",
       "CP850",
       [](uint16_t c) { return long{c}; }},
      {"font8x13-ISO8859-2.fnt", {}, "ISO8859", "2", [](uint16_t c) { return long{c}; }},
      {"font6x13-KOI8-R.fnt", {}, "KOI8", "R", [](uint16_t c) { return long{c}; }},
      // JIS X 0201: a yen sign at 5Ch, an overline at 7Eh.
      {"font7x14-JISX0201.1976-0.fnt",
       {"--unicode"},
       "ISO10646",
       "1",
       [](uint16_t c) -> long {
         return c == 0x5C                ? 0xA5
                : c == 0x7E              ? 0x203E
                : c >= 0x20 && c <= 0x7E ? c
                : c >= 0xA1 && c <= 0xDF ? 0xFF61 + c - 0xA1
                                         : -1;
       }},
      // Every byte that has a code point in the charset, through the system's iconv.
      {"font8x13-ISO8859-2.fnt",
       {"--unicode"},
       "ISO10646",
       "1",
       [](uint16_t c) { return graphic_point("ISO-8859-2", c); }},
      {"font6x13-KOI8-R.fnt",
       {"--unicode"},
       "ISO10646",
       "1",
       [](uint16_t c) { return graphic_point("KOI8-R", c); }},
      {"MDA_9x14.fnt", {}, "ISO10646", "1", [](uint16_t c) { return long{c}; }},
  };
  for (const BdfCase& c : cases) {
    std::filesystem::path source = dir_ / c.file;
    if (!std::filesystem::exists(source)) source = fixture_font(c.file);
    const std::string bdf = (dir_ / "out.bdf").string(), pcf = (dir_ / "out.pcf").string();
    std::filesystem::remove(bdf);
    std::vector<std::string> args = {"export", source.string(), "-o", bdf};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Outcome r = kdj_font(args);
    ASSERT_EQ(r.status, 0) << c.file << r.err;

    Outcome tool = program({"bdftopcf", "-o", pcf, bdf});
    EXPECT_EQ(tool.status, 0) << c.file;
    EXPECT_EQ(tool.err, "") << c.file;
    tool = program({"pcf2bdf", pcf});
    ASSERT_EQ(tool.status, 0) << c.file << tool.err;
    int chars = 0, back_chars = 0;
    const std::string text = read_file(bdf);
    const Glyphs ours = bdf_glyphs(text, chars), back = bdf_glyphs(tool.out, back_chars);

    const std::string file = read_file(source);
    const int width = static_cast<uint8_t>(file[14]);
    Glyphs expected;
    for (const auto& [code, glyph] : glyphs_by_code(file)) {
      long e = c.map(code);
      // Blank double-byte glyphs are left out but for spaces and controls.
      const bool blank = glyph.find_first_not_of('\0') == std::string::npos;
      const bool space = e <= 0x20 || (e >= 0x7F && e <= 0xA0) || e == 0x3000 ||
                         (e == 0x2121 && std::string(c.registry) == "JISX0208.1983");
      if (file[16] != 0 && blank && !space) continue;
      if (e >= 0) expected.emplace(static_cast<uint32_t>(e), masked(glyph, width));
    }
    EXPECT_EQ(ours, expected) << c.file;
    EXPECT_EQ(back, expected) << c.file;
    EXPECT_EQ(static_cast<size_t>(chars), expected.size()) << c.file;

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, bdf.c_str(), 0, &face), 0) << c.file;
    const char *registry = nullptr, *encoding = nullptr;
    ASSERT_EQ(FT_Get_BDF_Charset_ID(face, &encoding, &registry), 0);
    EXPECT_STREQ(registry, c.registry) << c.file;
    EXPECT_STREQ(encoding, c.encoding) << c.file;
    EXPECT_EQ(face->available_sizes[0].height, static_cast<uint8_t>(file[15])) << c.file;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
}

// Pins the exact header text, then the encodings that each of the mappings gives for known
// characters.
TEST_F(ExportBdf, HeaderFollowsTheX11JapaneseFonts) {
  write_file(dir_ / "K.FNT",
             fontx2_double("KANJI-16", 16, 16, {{0x8140, 0x8142}, {0x82A0, 0x82A0}}));
  Outcome r = kdj_font({"export", (dir_ / "K.FNT").string(), "-o", (dir_ / "k.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = read_file(dir_ / "k.bdf");
  // Everything before the first glyph, so the comparison also fails on an extra, missing or
  // reordered property.
  const std::string head = text.substr(0, text.find("STARTCHAR"));
  // The hyphen of KANJI-16 becomes an underscore because hyphens separate the fields of an X11
  // font name. DEFAULT_CHAR 8481 is 2121h, the ideographic space; ascent 14 and descent 2 add up
  // to the 16 rows; AVERAGE_WIDTH counts tenths of a dot.
  EXPECT_EQ(head,
            "STARTFONT 2.1\n"
            "FONT -FONTX2-KANJI_16-Medium-R-Normal--16-154-75-75-C-160-JISX0208.1983-0\n"
            "SIZE 16 75 75\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 18\n"
            "FONTNAME_REGISTRY \"\"\nFOUNDRY \"FONTX2\"\nFAMILY_NAME \"KANJI_16\"\n"
            "WEIGHT_NAME \"Medium\"\nSLANT \"R\"\nSETWIDTH_NAME \"Normal\"\nADD_STYLE_NAME \"\"\n"
            "PIXEL_SIZE 16\nPOINT_SIZE 154\nRESOLUTION_X 75\nRESOLUTION_Y 75\nSPACING \"C\"\n"
            "AVERAGE_WIDTH 160\nCHARSET_REGISTRY \"JISX0208.1983\"\nCHARSET_ENCODING \"0\"\n"
            "DEFAULT_CHAR 8481\nFONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 4\n");
  // SWIDTH = 16 / ((15.4 / 1000) * (75 / 72)) = 997.4
  EXPECT_NE(text.find("STARTCHAR 2121\nENCODING 8481\nSWIDTH 997 0\nDWIDTH 16 0\nBBX 16 16 0 -2\n"
                      "BITMAP\n"),
            std::string::npos);
  // 82A0 is JIS 2422h, which is 9250 in decimal: the glyph name carries the hex form and ENCODING
  // the decimal one.
  EXPECT_NE(text.find("STARTCHAR 2422\nENCODING 9250\n"), std::string::npos);
  // The two closing lines are 8 characters each with their newlines, so nothing may follow
  // ENDFONT.
  EXPECT_EQ(text.substr(text.size() - 16), "ENDCHAR\nENDFONT\n");

  // --unicode through CP932 and through JIS X 0208: 8160 is U+FF5E in CP932, U+301C in JIS.
  write_file(dir_ / "U.FNT", fontx2_double("U", 16, 16, {{0x8160, 0x8160}, {0x82A0, 0x82A0}}));
  r = kdj_font({"export", (dir_ / "U.FNT").string(), "--unicode", "-o", (dir_ / "u.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string u = read_file(dir_ / "u.bdf");
  EXPECT_NE(u.find("STARTCHAR uniFF5E\nENCODING 65374\n"), std::string::npos);
  EXPECT_NE(u.find("STARTCHAR uni3042\nENCODING 12354\n"), std::string::npos);
  // With --unicode the charset must change along with the encodings, or X11 would take the numbers
  // for JIS codes.
  EXPECT_NE(u.find("CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"), std::string::npos);
  r = kdj_font({"export", (dir_ / "U.FNT").string(), "--unicode", "--map", "jis", "-o",
                (dir_ / "j.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir_ / "j.bdf").find("STARTCHAR uni301C\nENCODING 12316\n"),
            std::string::npos);
}

// Codes that cannot be mapped are a warning, not an error: the rest is written and the status
// stays 0. A bad option gives status 2 and no file.
TEST_F(ExportBdf, CodesWithoutCounterpartAreReported) {
  write_file(dir_ / "F.FNT", fontx2_double("F", 16, 16, {{0x8140, 0x8141}, {0xF040, 0xF042}}));
  Outcome r = kdj_font({"export", (dir_ / "F.FNT").string(), "-o", (dir_ / "f.bdf").string()});
  EXPECT_EQ(r.status, 0);
  // The whole of standard error is compared: first the warning with the codes listed, then the
  // summary counting the 2 characters left of 5.
  EXPECT_EQ(r.err, "kdj-font: " + (dir_ / "F.FNT").string() +
                       ": left out 3 codes with no JISX0208.1983-0 counterpart, or repeating one "
                       "(F040, F041, F042)\n" +
                       (dir_ / "F.FNT").string() + ": wrote " + (dir_ / "f.bdf").string() +
                       " (BDF JISX0208.1983-0, 2 characters)\n");
  int chars = 0;
  EXPECT_EQ(bdf_glyphs(read_file(dir_ / "f.bdf"), chars).size(), 2u);
  // The height is 16, so a descent of 17 is one past the largest allowed.
  r = kdj_font(
      {"export", (dir_ / "F.FNT").string(), "--descent", "17", "-o", (dir_ / "g.bdf").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "g.bdf"));
}

// Compiles the header into a program that writes the array out; its bytes must be the file's.
std::string compiled_array(const std::filesystem::path& dir, const std::string& header,
                           const std::string& name, const std::vector<std::string>& defines) {
  // The program ends with status 1 when the _size variable differs from the array's real size, so
  // the status check below covers the size and the output covers the bytes.
  write_file(dir / "main.c", "#include <stdio.h>\n#include \"" + header +
                                 "\"\nint main(void) {\n  fwrite(" + name + ", 1, " + name +
                                 "_size, stdout);\n  return sizeof " + name + " != " + name +
                                 "_size;\n}\n");
  // With -Werror any warning in the header makes the build fail, and -pedantic with -std=c99 keeps
  // it to standard C.
  std::vector<std::string> argv = {"gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror"};
  argv.insert(argv.end(), defines.begin(), defines.end());
  argv.insert(argv.end(), {"-o", "main", "main.c"});
  // The compiler runs inside dir, so the include and the output are plain file names.
  Outcome cc = program(argv, dir);
  // EXPECT and not ASSERT: googletest allows ASSERT only in functions that return void, and this
  // one returns the output.
  EXPECT_EQ(cc.status, 0) << cc.err;
  Outcome run = program({(dir / "main").string()}, dir);
  EXPECT_EQ(run.status, 0);
  return run.out;
}

TEST(ExportC, CompiledHeaderGivesBackTheFileByteForByte) {
  ASSERT_TRUE(on_path("gcc")) << "gcc is not installed";
  const std::filesystem::path dir = temp_dir();
  const std::filesystem::path font7 = fixture_font("font7x14.fnt");
  std::vector<std::pair<std::filesystem::path, std::string>> fonts = {
      {dir / "8x16 font.fnt", fontx2_single("EIGHT", 8, 16)}};
  if (!font7.empty()) fonts.push_back({font7, ""});
  for (const auto& [path, bytes] : fonts) {
    if (!bytes.empty()) write_file(path, bytes);
    Outcome r = kdj_font({"export", path.string(), "-o", (dir / "font.h").string(), "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string name = path.filename() == "font7x14.fnt" ? "font7x14_fnt" : "_8x16_font_fnt";
    EXPECT_EQ(compiled_array(dir, "font.h", name, {}), read_file(path)) << path;
  }
  write_file(dir / "a.fnt", fontx2_double("AB", 16, 16, {{0x8140, 0x8141}}));
  Outcome r = kdj_font({"export", (dir / "a.fnt").string(), "--format", "c", "--name", "kanji",
                        "--static", "--progmem", "-o", (dir / "a.inc").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string header = read_file(dir / "a.inc");
  EXPECT_EQ(split_lines(header).at(0),
            "/* a.fnt: FONTX2 font \"AB\", 16 x 16 dots, code type 1 (double-byte), 1 block, 2 "
            "glyphs. */");
  EXPECT_EQ(split_lines(header).at(2), "#ifndef KDJ_FONTX2_kanji_H");
  // PROGMEM comes from <avr/pgmspace.h> where there is one, and means nothing elsewhere.
  EXPECT_EQ(split_lines(header).at(4), "#if defined(__AVR__) || defined(ESP8266)");
  EXPECT_EQ(split_lines(header).at(5), "#include <avr/pgmspace.h>");
  EXPECT_EQ(split_lines(header).at(8), "#define PROGMEM");
  EXPECT_EQ(split_lines(header).at(10), "static const unsigned char kanji[] PROGMEM = {");
  EXPECT_EQ(split_lines(header).at(11),
            "  0x46, 0x4f, 0x4e, 0x54, 0x58, 0x32, 0x41, 0x42, 0x20, 0x20, 0x20, 0x20,");
  EXPECT_TRUE(header.ends_with(", 0xc8\n};\nstatic const unsigned int kanji_size = 86;\n#endif\n"))
      << header;
  // The header compiles on its own, and with a PROGMEM of the build's own.
  EXPECT_EQ(compiled_array(dir, "a.inc", "kanji", {}), read_file(dir / "a.fnt"));
  EXPECT_EQ(compiled_array(dir, "a.inc", "kanji", {"-DPROGMEM=__attribute__((used))"}),
            read_file(dir / "a.fnt"));
  // A faulty file is not exported as it is.
  write_file(dir / "bad.fnt", fontx2_single("BAD", 8, 16).substr(0, 1000));
  r = kdj_font({"export", (dir / "bad.fnt").string(), "-o", (dir / "bad.h").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("kdj-font repair makes a sound copy"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.h"));
  r = kdj_font(
      {"export", (dir / "a.fnt").string(), "--name", "9lives", "-o", (dir / "x.h").string()});
  EXPECT_EQ(r.status, 2);
  std::filesystem::remove_all(dir);
}

// The header in a program of several C files: each may include it, also twice over; the
// array is defined once (the others declare it), or once a file with --static.
TEST(ExportC, SeveralFilesOfAProgramIncludeTheHeader) {
  ASSERT_TRUE(on_path("gcc")) << "gcc is not installed";
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "a.fnt", fontx2_double("AB", 16, 16, {{0x8140, 0x8141}}));
  const std::string font = read_file(dir / "a.fnt");
  // other.c reads the array through the declarations; main.c writes it out and checks that
  // both see the one array (static: two copies of the same bytes).
  const std::string other =
      "#include \"font.h\"\n#include \"font.h\"\n"
      "const unsigned char *other_array(unsigned int *size) {\n"
      "  *size = kanji_size;\n  return kanji;\n}\n";
  const std::string main_c =
      "#include <stdio.h>\n#include <string.h>\n#include \"font.h\"\n#include \"font.h\"\n"
      "const unsigned char *other_array(unsigned int *size);\n"
      "int main(void) {\n  unsigned int size = 0;\n  const unsigned char *p = other_array(&size);\n"
      "  fwrite(kanji, 1, kanji_size, stdout);\n"
      "  if (size != kanji_size || memcmp(p, kanji, size) != 0) return 3;\n"
      "  return (p == kanji) == STATIC_COPIES ? 4 : 0;\n}\n";
  const struct {
    std::vector<std::string> options;
    std::string other_first;  // what other.c has before its includes
    const char* copies;
  } cases[] = {
      {{}, "#define kanji_DECLARATIONS_ONLY\n", "0"},
      {{"--progmem"}, "#define kanji_DECLARATIONS_ONLY\n", "0"},
      {{"--static"}, "", "1"},
      {{"--static", "--progmem"}, "", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0] + " " + c.copies);
    std::vector<std::string> args = {
        "export", (dir / "a.fnt").string(), "--name", "kanji", "--force",
        "-o",     (dir / "font.h").string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = kdj_font(args);
    ASSERT_EQ(r.status, 0) << r.err;
    write_file(dir / "other.c", c.other_first + other);
    write_file(dir / "main.c", main_c);
    const Outcome cc =
        program({"gcc", "-std=c99", "-Wall", "-Wextra", "-pedantic", "-Werror",
                 std::string("-DSTATIC_COPIES=") + c.copies, "-o", "prog", "main.c", "other.c"},
                dir);
    ASSERT_EQ(cc.status, 0) << cc.err;
    const Outcome run = program({(dir / "prog").string()}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, font);
  }
  // Without the declarations-only define, two files define the array twice: the header's
  // comment says how to include it instead.
  kdj_font({"export", (dir / "a.fnt").string(), "--name", "kanji", "--force", "-o",
            (dir / "font.h").string()});
  EXPECT_NE(read_file(dir / "font.h").find("#define kanji_DECLARATIONS_ONLY"), std::string::npos);
  write_file(dir / "other.c", other);
  EXPECT_NE(program({"gcc", "-o", "prog", "main.c", "other.c", "-DSTATIC_COPIES=0"}, dir).status,
            0);
  std::filesystem::remove_all(dir);
}

// The glyph in the cell at (column, row) of a plain sheet, as FONTX2 bytes.
std::string cell(const Image& image, int column, int row, int w, int h, int scale, int x0 = 0,
                 int y0 = 0, int ink = 0) {
  // Builds the glyph in the font's own form, rows padded to whole bytes, so that it can be
  // compared directly with the bytes in the file.
  const int stride = (w + 7) / 8;
  std::string g(static_cast<size_t>(stride * h), '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each cell has a gap of one dot before it, so the step is w + 1. Column 1 of 16-dot cells
      // at scale 2 starts at (1 + 17) * 2 = 36. x0 and y0 are label margins in dots, and just the
      // top left pixel of each scaled dot is read.
      int px = (x0 + 1 + column * (w + 1) + x) * scale, py = (y0 + 1 + row * (h + 1) + y) * scale;
      // The leftmost dot is the high bit. ink is the pixel value of a set dot: 0 on a plain sheet,
      // 1 on an inverted one.
      if (image.at(px, py) == ink) g[y * stride + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  return g;
}

TEST(ExportPng, SheetPutsEachGlyphInItsCell) {
  const std::filesystem::path dir = temp_dir();
  // A width of 6 leaves two padding bits in each byte, which cell() gives back as 0.
  const std::string single = fontx2_single("S", 6, 8);
  const std::string sjis =
      fontx2_double("D", 16, 16, {{0x8140, 0x817E}, {0x82A0, 0x82A0}, {0xEAA4, 0xEAA4}});
  write_file(dir / "s.fnt", single);
  write_file(dir / "d.fnt", sjis);
  ASSERT_EQ(kdj_font({"export", (dir / "s.fnt").string(), "-o", (dir / "s.png").string()}).status,
            0);
  Image s = decode((dir / "s.png").string());
  EXPECT_EQ(s.depth, 1);
  // 16 cells of 6 dots with a gap each, and one more gap to close the edge: 113 dots.
  EXPECT_EQ(s.width, 16 * 7 + 1);
  EXPECT_EQ(s.height, 16 * 9 + 1);
  // The name is the font's 8-byte name field in hex, 53h for S and then seven spaces. The rows
  // give the first code of each line.
  EXPECT_EQ(s.layout,
            "single-byte cell 6x8 columns 16 rows 00 10 20 30 40 50 60 70 80 90 A0 B0 C0 D0 E0 "
            "F0 name 5320202020202020");
  const FontxView sv(single);
  // The high digit of the code is the row and the low one the column; 0 and FFh are the opposite
  // corners of the sheet.
  for (uint16_t code : {0, 0x41, 0xB1, 0xFF})
    EXPECT_EQ(cell(s, code % 16, code / 16, 6, 8, 1), sv.glyph(code)) << code;

  ASSERT_EQ(kdj_font({"export", (dir / "d.fnt").string(), "--scale", "2", "--invert", "-o",
                      (dir / "d.png").string()})
                .status,
            0);
  Image d = decode((dir / "d.png").string());
  // The JIS rows the font uses, each a row of the sheet: 21 (8140-817E), 24 (82A0), 74 (EAA4).
  EXPECT_EQ(d.width, (94 * 17 + 1) * 2);
  // Three rows and not 94: rows of the JIS table that the font does not use take no space.
  EXPECT_EQ(d.height, (3 * 17 + 1) * 2);
  EXPECT_EQ(d.layout,
            "shift-jis cell 16x16 columns 94 rows 2121 2421 7421 name 4420202020202020 blocks "
            "8140-817E 82A0-82A0 EAA4-EAA4");
  const FontxView dv(sjis);
  // 8140 is JIS 2121 (row 0, cell 0), 82A0 JIS 2422, EAA4 JIS 7426.
  EXPECT_EQ(cell(d, 0, 0, 16, 16, 2, 0, 0, 1), dv.glyph(0x8140));
  // 2422h is the second cell of its row, since cells count from 21h. Row 24h is the second one
  // used, so it lies at (1, 1).
  EXPECT_EQ(cell(d, 1, 1, 16, 16, 2, 0, 0, 1), dv.glyph(0x82A0));
  // 7426h: 26h - 21h = 5, in the third row of the sheet.
  EXPECT_EQ(cell(d, 5, 2, 16, 16, 2, 0, 0, 1), dv.glyph(0xEAA4));
  EXPECT_EQ(cell(d, 2, 1, 16, 16, 2, 0, 0, 1), std::string(32, '\0'));  // no such code
  EXPECT_EQ(d.at(0, 0), 0);  // the gap: black when inverted
  std::filesystem::remove_all(dir);
}

TEST(ExportPng, UnicodeCodedFontsTakeARowForEachHighByte) {
  const std::filesystem::path dir = temp_dir();
  // The codes have the high bytes 00h and 30h, so the sheet gets two rows of 256 cells and the low
  // byte is the column.
  const std::string font = fontx2_double("U", 8, 8, {{0x0020, 0x007E}, {0x3041, 0x3042}});
  write_file(dir / "u.fnt", font);
  Outcome r = kdj_font({"export", (dir / "u.fnt").string(), "-o", (dir / "u.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  Image u = decode((dir / "u.png").string());
  EXPECT_EQ(u.layout,
            "unicode cell 8x8 columns 256 rows 0000 3000 name 5520202020202020 "
            "blocks 0020-007E 3041-3042");
  EXPECT_EQ(u.width, 256 * 9 + 1);
  EXPECT_EQ(u.height, 2 * 9 + 1);
  const FontxView view(font);
  EXPECT_EQ(cell(u, 0x41, 0, 8, 8, 1), view.glyph(0x41));
  // 3042h is column 42h of the second row, although its high byte is 30h.
  EXPECT_EQ(cell(u, 0x42, 1, 8, 8, 1), view.glyph(0x3042));
  std::filesystem::remove_all(dir);
}

// Names that are C or C++ keywords are refused; a font name holding comment marks is written
// into the comment so that -Wcomment has nothing to say.
TEST(ExportC, KeywordsAreRefusedAndCommentsStayComments) {
  ASSERT_TRUE(on_path("gcc")) << "gcc is not installed";
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "a.fnt", fontx2_double("AB", 16, 16, {{0x8140, 0x8141}}));
  // The list holds words of C and words of C++ alone, such as class and delete, since a header may
  // be included from either.
  for (const char* keyword : {"int", "const", "auto", "register", "_Bool", "class", "delete"}) {
    Outcome r = kdj_font(
        {"export", (dir / "a.fnt").string(), "--name", keyword, "-o", (dir / "k.h").string()});
    EXPECT_EQ(r.status, 2) << keyword;
    EXPECT_NE(r.err.find(std::string("--name ") + keyword + " is a keyword of C or C++"),
              std::string::npos)
        << r.err;
    // k.h is checked after each keyword, so one that got through is named by the failure.
    EXPECT_FALSE(std::filesystem::exists(dir / "k.h"));
  }
  // A file named after a keyword gets a name that is none.
  write_file(dir / "int", fontx2_double("AB", 16, 16, {{0x8140, 0x8141}}));
  ASSERT_EQ(
      kdj_font({"export", (dir / "int").string(), "--format", "c", "-o", (dir / "i.h").string()})
          .status,
      0);
  // int cannot name an array, so the derived name gets _font added; the compile proves that the
  // result is valid C.
  EXPECT_EQ(compiled_array(dir, "i.h", "int_font", {}), read_file(dir / "int"));
  // An opening mark inside a comment sets off -Wcomment, and a closing one would end the comment
  // early and leave the rest of the line as code.
  for (const char* name : {"a/*b*/c", "x*/ y", "/*", "*/*/"}) {
    write_file(dir / "c.fnt", fontx2_double(name, 16, 16, {{0x8140, 0x8141}}));
    // --name fixes the array name, so only the font name in the comment differs from one round to
    // the next.
    ASSERT_EQ(kdj_font({"export", (dir / "c.fnt").string(), "--name", "font", "-o",
                        (dir / "c.h").string(), "--force"})
                  .status,
              0);
    EXPECT_EQ(compiled_array(dir, "c.h", "font", {"-Wcomment"}), read_file(dir / "c.fnt")) << name;
  }
  std::filesystem::remove_all(dir);
}

// A gap-merged font's blank fillers are no characters: BDF leaves them out (and any blank
// glyph but spaces and controls), and says so; --keep-blank lists them.
TEST_F(ExportBdf, BlankFillersOfMergedGapsAreLeftOut) {
  // The fixture is repaired first, and the repaired copy is what both exports below read.
  const std::string repaired = (dir_ / "ja.fnt").string();
  ASSERT_EQ(kdj_font({"repair", fixture_font("font12x13ja.fnt").string(), "-o", repaired}).status,
            0);
  Outcome r = kdj_font({"export", repaired, "-o", (dir_ / "ja.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(" blank glyphs (gap fillers or characters the font lacks; --keep-blank "
                       "lists them)"),
            std::string::npos)
      << r.err;
  int chars = 0;
  Glyphs glyphs = bdf_glyphs(read_file(dir_ / "ja.bdf"), chars);
  // Equal counts mean that no encoding was written twice.
  EXPECT_EQ(static_cast<size_t>(chars), glyphs.size());
  // Every glyph of the font that has a dot is there; of the blank ones only spaces, controls
  // and the invisible characters of the General Punctuation block.
  size_t lit = 0;
  for (const auto& [code, glyph] : glyphs_by_code(read_file(repaired))) {
    const bool blank = glyph.find_first_not_of('\0') == std::string::npos;
    // Wider than the list in the first BDF test: it also takes in the blank and invisible
    // characters of General Punctuation.
    const bool space = code <= 0x20 || (code >= 0x7F && code <= 0xA0) || code == 0x3000 ||
                       (code >= 0x2000 && code <= 0x200F) || (code >= 0x2028 && code <= 0x202F) ||
                       (code >= 0x205F && code <= 0x206F);
    lit += !blank;
    // The condition groups as (!blank || space), so lit glyphs and blank spaces must be there once
    // and the other blanks not at all.
    EXPECT_EQ(glyphs.count(code), !blank || space ? 1u : 0u) << std::hex << code;
  }
  EXPECT_EQ(lit, 19207u - 4);  // U+0020, U+00A0, U+3000 and U+FF00 are blank in the file
  // U+FF00 is blank but not in the list of spaces, so it is dropped like a filler.
  EXPECT_EQ(glyphs.count(0xFF00), 0u);
  // Fewer than 20 blanks may remain, which fails if the fillers come back.
  EXPECT_LT(glyphs.size(), lit + 20);
  r = kdj_font({"export", repaired, "--keep-blank", "-o", (dir_ / "all.bdf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("blank glyphs"), std::string::npos) << r.err;
  // The count alone matters here. 30308 against the 19203 lit glyphs leaves 11105 blank ones,
  // which the plain export mostly drops.
  bdf_glyphs(read_file(dir_ / "all.bdf"), chars);
  EXPECT_EQ(chars, 30308);
  EXPECT_EQ(
      program({"bdftopcf", "-o", (dir_ / "ja.pcf").string(), (dir_ / "ja.bdf").string()}).status,
      0);
}

// Standard output: -o - and -o /dev/stdout (no --force needed); the summary goes to
// standard error, and --quiet leaves it out.
TEST(Export, StandardOutputAndTheSummary) {
  const std::filesystem::path dir = temp_dir();
  const std::string font = (dir / "a.fnt").string();
  write_file(font, fontx2_double("AB", 16, 16, {{0x8140, 0x8140}}));
  // "-" has no extension to tell the format by, so --format is needed; the call further down
  // without it must fail.
  Outcome r = kdj_font({"export", font, "--format", "bdf", "-o", "-"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("STARTFONT 2.1\n")) << r.out;
  // The summary goes to standard error, so that standard output holds the BDF and nothing else.
  EXPECT_EQ(r.err, font + ": wrote standard output (BDF JISX0208.1983-0, 1 character)\n");
  r = kdj_font({"export", font, "-o", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("name the format with --format"), std::string::npos) << r.err;
  // The real program, its standard output a file: /dev/stdout is written into, not replaced.
  const std::string captured = (dir / "out.bdf").string();
  Outcome p = kdj_font_program({"export", font, "--format", "bdf", "-o", "/dev/stdout", "-q"}, [&] {
    // Points descriptor 1 at the file, so /dev/stdout leads there. Had the export put a new file
    // in place of that path, the captured file would lack the BDF read below.
    int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
  });
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");
  EXPECT_TRUE(read_file(captured).starts_with("STARTFONT 2.1\n"));
  EXPECT_NE(read_file(captured).find("CHARS 1\n"), std::string::npos);
  // Summaries of each format, and --quiet.
  r = kdj_font({"export", font, "-o", (dir / "a.png").string()});
  // One JIS row of 94 cells: 94 * 17 + 1 = 1599 wide and 17 + 1 = 18 high, even for a single
  // glyph.
  EXPECT_EQ(r.err,
            font + ": wrote " + (dir / "a.png").string() + " (a 1599 x 18 PNG sheet, 1 glyph)\n");
  r = kdj_font({"export", font, "-o", (dir / "a.h").string()});
  // 17 + 1 + 4 bytes of header and block table and one glyph of 32 bytes make 54.
  EXPECT_EQ(r.err, font + ": wrote " + (dir / "a.h").string() + " (a C array a_fnt of 54 bytes)\n");
  r = kdj_font({"export", font, "-o", (dir / "b.h").string(), "--quiet"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(std::filesystem::exists(dir / "b.h"));
  std::filesystem::remove_all(dir);
}

// Dots past the width are no part of a glyph: the sheet and BDF say that they drop them.
TEST(Export, DotsPastTheWidthAreSaidToBeDropped) {
  const std::filesystem::path dir = temp_dir();
  // 9 dots take 2 bytes a row, so 7 bits of each row are padding, and this font has some of them
  // set.
  const std::string font = fixture_font("font9x15.fnt").string();
  for (const char* out : {"f.png", "f.bdf"}) {
    Outcome r = kdj_font({"export", font, "-o", (dir / out).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("256 glyphs have dots past the width, in the padding bits of a row, "
                         "which "),
              std::string::npos)
        << out << r.err;
  }
  std::filesystem::remove_all(dir);
}

// A sheet lays out the JIS rows the font uses: a one-row 96 x 96 font makes a sheet of one
// row, and what export writes convert reads back, even 32 x 32 at scale 3.
TEST(ExportPng, SheetsOfTheRowsUsedReadBack) {
  const std::filesystem::path dir = temp_dir();
  const std::string big = (dir / "BIG.FNT").string();
  // The range lies within JIS row 21h, so the sheet is one row of 94 cells, 9119 x 98 dots.
  write_file(big, fontx2_double("BIG", 96, 96, {{0x8140, 0x817E}}));
  Outcome r = kdj_font({"export", big, "-o", (dir / "big.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  Image image = decode((dir / "big.png").string());
  EXPECT_EQ(image.width, 94 * 97 + 1);
  EXPECT_EQ(image.height, 97 + 1);
  struct Trip {
    std::string font;
    const char* scale;
  };
  // Pairs a wide cell and a large scale, to try the size limits that export and convert must agree
  // on.
  for (const Trip& t :
       std::vector<Trip>{{big, "1"}, {big, "4"}, {fixture_font("ILGZ32XB.FNT").string(), "3"}}) {
    r = kdj_font({"export", t.font, "--scale", t.scale, "-o", (dir / "s.png").string(), "--force"});
    ASSERT_EQ(r.status, 0) << t.font << r.err;
    Outcome back = kdj_font(
        {"convert", (dir / "s.png").string(), "-o", (dir / "BACK.FNT").string(), "--force"});
    ASSERT_EQ(back.status, 0) << t.font << " " << t.scale << back.err;
    // Compared through == so that a mismatch does not print two whole font files into the log.
    EXPECT_TRUE(read_file(dir / "BACK.FNT") == read_file(t.font)) << t.font << " " << t.scale;
  }
  // Past what convert reads, export refuses too.
  r = kdj_font({"export", fixture_font("ILGZ32XB.FNT").string(), "--scale", "16", "-o",
                (dir / "huge.png").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("the sheet would be too large"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Export, OptionsOutOfRangeWriteNothing) {
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "a.fnt", fontx2_single("A", 8, 16));
  const std::string in = (dir / "a.fnt").string();
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"-o", "x.png", "--scale", "0"}, "--scale must be 1 to 64"},
      {{"-o", "x.png", "--scale", "65"}, "--scale must be 1 to 64"},
      {{"-o", "x.bdf", "--descent", "-1"}, "--descent must be 0 to the height (16)"},
      {{"-o", "x.bdf", "--map", "euc"}, "--map is cp932 or jis"},
      {{"-o", "x.txt"}, "the format is bdf, png, c, yaff or hex"},
      {{"-o", "x.bdf", "--format", "pcf"}, "the format is bdf, png, c, yaff or hex"},
      {{"-o", "x.h", "--name", "a-b"}, "--name must be a C identifier"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", in};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args[3] = (dir / args[3]).string();
    Outcome r = kdj_font(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

TEST(ExportPng, LabelsAreDrawnWithTheSystemFont) {
  const std::filesystem::path dir = temp_dir();
  // The system font for labels: each digit's glyph is its code in every row.
  const std::string labels = fontx2_single(
      "LABELS", 8, 16, [](uint16_t c) { return std::string(16, static_cast<char>(c)); });
  // Each of the 16 rows of a label glyph is the character's code, so a row read off the sheet
  // tells which character was drawn.
  write_file(dir / "labels.fnt", labels);
  ::setenv("KDJ_FONTS", (dir / "labels.fnt").c_str(), 1);
  write_file(dir / "s.fnt", fontx2_single("S", 16, 16));
  Outcome r =
      kdj_font({"export", (dir / "s.fnt").string(), "--labels", "-o", (dir / "s.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  Image s = decode((dir / "s.png").string());
  // Two hex digits of 8 dots and a gap on the left, and one 16-dot line and a gap on top.
  const int left = 2 * 8 + 1, top = 16 + 1;
  EXPECT_EQ(s.width, left + 16 * 17 + 1);
  EXPECT_EQ(s.height, top + 16 * 17 + 1);
  // Row label "A0" at the left of row 10: the glyph of 'A' (41h) then of '0' (30h).
  auto byte_at = [&](int x0, int y) {
    int v = 0;
    // Reads 8 pixels as a byte with the left one highest, black counting as 1, the same order as
    // in the font.
    for (int x = 0; x < 8; ++x) v = v << 1 | (s.at(x0 + x, y) == 0);
    return v;
  };
  // Any of the label's 16 rows would give the same byte, so the next line can look 5 rows further
  // down for the 0.
  EXPECT_EQ(byte_at(0, top + 1 + 10 * 17), 0x41);
  EXPECT_EQ(byte_at(8, top + 1 + 10 * 17 + 5), 0x30);
  // Column label "F" above column 15, centred on the cell.
  EXPECT_EQ(byte_at(left + 1 + 15 * 17 + 4, 3), 0x46);
  // The cells are where the plain sheet has them, moved by the margins.
  EXPECT_EQ(cell(s, 3, 4, 16, 16, 1, left, top), FontxView(read_file(dir / "s.fnt")).glyph(0x43));
  ::unsetenv("KDJ_FONTS");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest

namespace kdjtest {
namespace {

// Every command on every real font: the exports are accepted by the X11 tools, a repaired
// copy exports alike, and only files with errors are refused as C arrays.
TEST(EveryRealFont, EveryCommandWorks) {
  // Serves only to find the directory of the fixture fonts.
  const std::filesystem::path any = fixture_font("ILGZ16XB.FNT");
  ASSERT_TRUE(on_path("bdftopcf")) << "bdftopcf (xfonts-utils) is not installed";
  const std::filesystem::path dir = temp_dir();
  size_t fonts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(any.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || (!name.ends_with(".fnt") && !name.ends_with(".FNT"))) continue;
    ++fonts;
    const std::string path = entry.path().string();
    const Outcome check = kdj_font({"check", path});
    EXPECT_LE(check.status, 2) << name;
    // info and check must agree on the state of a file, also for fonts with faults.
    EXPECT_EQ(kdj_font({"info", path}).status, check.status) << name;
    const bool errors = check.out.find("  error: ") != std::string::npos;
    EXPECT_EQ(check.status == 2, errors) << name;

    const std::string fixed = (dir / ("fixed-" + name)).string();
    Outcome r = kdj_font({"repair", path, "-o", fixed});
    EXPECT_EQ(r.status, 0) << name << r.err;
    // repair may end well without writing a file; the original is used then, and the next check
    // requires it to be free of errors.
    const std::string sound = std::filesystem::exists(fixed) ? fixed : path;
    EXPECT_EQ(kdj_font({"check", sound}).out.find(": error: "), std::string::npos) << name;

    // The source font is exported as well as the sound one: BDF and PNG must work even from a font
    // that check finds errors in.
    for (const std::string& source : {path, sound}) {
      const std::string bdf = (dir / (name + ".bdf")).string();
      r = kdj_font({"export", source, "--force", "-o", bdf});
      EXPECT_EQ(r.status, 0) << name << r.err;
      Outcome tool = program({"bdftopcf", "-o", (dir / "out.pcf").string(), bdf});
      EXPECT_EQ(tool.status, 0) << name;
      EXPECT_EQ(tool.err, "") << name;
      r = kdj_font({"export", source, "--force", "-o", (dir / (name + ".png")).string()});
      EXPECT_EQ(r.status, 0) << name << r.err;
    }
    r = kdj_font({"export", path, "--force", "-o", (dir / (name + ".h")).string()});
    // The C array is the file byte for byte, so faults would be carried along; this export alone
    // is refused for a font with errors.
    EXPECT_EQ(r.status, errors ? 2 : 0) << name << r.err;
    EXPECT_EQ(kdj_font({"export", sound, "--force", "-o", (dir / (name + ".h")).string()}).status,
              0)
        << name;
  }
  // The exact count keeps the loop from passing on an empty or partly filled directory, and has to
  // change when a fixture font is added or removed.
  EXPECT_EQ(fonts, 19u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
