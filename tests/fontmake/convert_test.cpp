// kdj-font convert: round trips through BDF and PNG sheets give the same file byte for byte,
// BDF glyphs land on the baseline whatever their boxes, PCF and BDF agree, FONTX2 files are
// re-coded, cut and merged, and broken input is refused with its line.
#include <png.h>

#include <cstring>
#include <map>
#include <sstream>

#include "codes/unicode.h"
#include "fontmake/bdf_reader.h"
#include "fontmake/drawing.h"
#include "fontmake/formats.h"
#include "fontmake/sheet_reader.h"
#include "making.h"

namespace kdjtest {
namespace {

// A font made once for the tests that convert it.
std::string made_font(const TempDir& dir, const std::string& name, const std::string& size,
                      const std::string& codes) {
  Outcome made =
      kdj_font({"new", "--size", size, "--codes", codes, "--font",
                std::string(kX11) + "jiskan16.pcf.gz", "--font", kIpaGothic, "-o", dir.path(name)});
  // EXPECT rather than ASSERT, because gtest's ASSERT returns without a value and this function
  // returns a string. After a failure the path comes back all the same.
  EXPECT_EQ(made.status, 0) << made.err;
  return dir.path(name);
}

struct RoundTrip {
  const char* font;  // a file of tests/fixtures, or "" for a made 16x16 JIS X 0208 font
  // `export_options` must begin with "--format" and its value, since the test takes element 1 as
  // the sheet's extension. `convert_options` holds what the way back needs to be told.
  std::vector<std::string> export_options, convert_options;
};

class RoundTrips : public testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTrips, ExportThenConvertGivesTheSameFile) {
  const RoundTrip& c = GetParam();
  TempDir dir;
  std::string source =
      *c.font ? fixture_font(c.font).string() : made_font(dir, "J16.FNT", "16x16", "jis0208");
  ASSERT_FALSE(source.empty());
  const std::string& format = c.export_options[1];
  std::vector<std::string> exporting = {"export", source, "-o", dir.path("sheet." + format)};
  exporting.insert(exporting.end(), c.export_options.begin(), c.export_options.end());
  Outcome exported = kdj_font(exporting);
  ASSERT_EQ(exported.status, 0) << exported.err;
  // No --name is given here, so the name in the header has to come through the sheet or the BDF
  // itself.
  std::vector<std::string> converting = {"convert", dir.path("sheet." + format), "-o",
                                         dir.path("BACK.FNT")};
  converting.insert(converting.end(), c.convert_options.begin(), c.convert_options.end());
  Outcome converted = kdj_font(converting);
  ASSERT_EQ(converted.status, 0) << converted.err;
  expect_sound(dir.path("BACK.FNT"));
  // The whole files are compared: header, blocks and glyphs. EXPECT_TRUE keeps gtest from printing
  // two binary files when they differ.
  EXPECT_TRUE(slurp(dir.path("BACK.FNT")) == slurp(source)) << converted.out;
}

// A sheet carries the font's name, blocks and coding: single-byte, Shift-JIS (the full grid
// and partial blocks) and Unicode-coded fonts come back without options. A BDF's Unicode
// codes become Shift-JIS unless --unicode keeps them.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTrips,
    testing::Values(RoundTrip{"", {"--format", "bdf"}, {}}, RoundTrip{"", {"--format", "png"}, {}},
                    RoundTrip{"ILGZ16XB.FNT", {"--format", "bdf"}, {"--codes", "grid"}},
                    RoundTrip{"ILGZ24XB.FNT", {"--format", "png", "--scale", "3"}, {}},
                    RoundTrip{"font6x8.fnt", {"--format", "png"}, {}},
                    RoundTrip{"font6x8.fnt", {"--format", "bdf"}, {}},
                    RoundTrip{"ILGH24XB.FNT", {"--format", "png", "--invert"}, {}},
                    RoundTrip{"MDA_9x14.fnt", {"--format", "png"}, {}},
                    RoundTrip{"ib8x8u.fnt", {"--format", "png", "--scale", "2"}, {}},
                    RoundTrip{"MDA_9x14.fnt", {"--format", "bdf"}, {"--unicode"}}));

// Options still apply to a sheet: it is cut and named as the file it was made from would be.
TEST(ConvertSheet, CodesAndNameApplyAsToTheFontItself) {
  TempDir dir;
  std::string source = fixture_font("ILGZ16XB.FNT").string();
  ASSERT_FALSE(source.empty());
  Outcome exported = kdj_font({"export", source, "-o", dir.path("sheet.png")});
  ASSERT_EQ(exported.status, 0) << exported.err;
  for (const std::string& from : {source, dir.path("sheet.png")}) {
    Outcome cut = kdj_font({"convert", from, "--codes", "level1,8140-81FC", "--name", "CUT", "-o",
                            dir.path(from == source ? "A.FNT" : "B.FNT")});
    ASSERT_EQ(cut.status, 0) << cut.err;
  }
  expect_sound(dir.path("B.FNT"));
  FontxView b(slurp(dir.path("B.FNT")));
  EXPECT_EQ(b.name, "CUT     ");
  // The spec names level1 first, but the codes are sorted, so the file starts at the 8140h range.
  EXPECT_EQ(b.codes().front(), 0x8140);
  EXPECT_TRUE(slurp(dir.path("A.FNT")) == slurp(dir.path("B.FNT")));
}

// A BDF font written from glyphs, each in a full-cell box or in the tight box of its dots, as
// otf2bdf writes them. The baseline is `descent` dots above the cell's foot.
std::string bdf_of(const FontxView& font, bool tight, int descent) {
  // A row takes whole bytes: 12 dots need (12 + 7) / 8 = 2, with the leftmost dot in the top bit.
  const int w = font.width, h = font.height, stride = (w + 7) / 8;
  // The glyphs are gathered apart from the header because CHARS, which comes before them, must
  // state their number.
  std::ostringstream glyphs;
  size_t count = 0;
  for (uint16_t code : font.codes()) {
    std::string g = font.glyph(code);
    // The box starts inside out, so the first dot found sets all four edges. A blank glyph leaves
    // `bottom` at -1, which is how it is told below.
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (static_cast<uint8_t>(g[y * stride + x / 8]) & (0x80 >> (x % 8))) {
          top = std::min(top, y), bottom = std::max(bottom, y);
          left = std::min(left, x), right = std::max(right, x);
        }
    // A blank glyph has no tight box and gets the full cell, like each glyph when `tight` is off.
    if (!tight || bottom < 0) top = 0, bottom = h - 1, left = 0, right = w - 1;
    int bw = right - left + 1, bh = bottom - top + 1;
    // Shift-JIS to the JIS code that a JISX0208 BDF is encoded in. One lead byte covers two JIS
    // rows: 889Fh gives (88h - 70h) * 2 = 30h, and the trail 9Fh - 7Eh = 21h, so 3021h. Leads from
    // E0h subtract B0h because A0h to DFh are no lead bytes.
    int jis = ((code >> 8) <= 0x9F ? (code >> 8) - 0x70 : (code >> 8) - 0xB0) * 2;
    int trail = code & 0xFF;
    // Trails below 9Fh belong to the odd row, one less: 8140h gives 22h - 1 = 21h and 40h - 1Fh =
    // 21h, so 2121h. Past 7Fh, which is no trail byte, 20h is taken off: 80h gives 60h, next after
    // 7Eh's 5Fh.
    if (trail < 0x9F)
      --jis, trail -= trail > 0x7F ? 0x20 : 0x1F;
    else
      trail -= 0x7E;
    // ENCODING is decimal, 2121h being 8481. The box's vertical offset is counted from the
    // baseline: in a cell 16 high with `descent` 2, a glyph ending at row 13 has (16 - 1 - 13) - 2
    // = 0, and a full-cell box has -2.
    glyphs << "STARTCHAR c" << code << "\nENCODING " << (jis << 8 | trail) << "\nSWIDTH 960 0\n"
           << "DWIDTH " << w << " 0\nBBX " << bw << " " << bh << " " << left << " "
           << (h - 1 - bottom) - descent << "\nBITMAP\n";
    for (int y = top; y <= bottom; ++y) {
      std::string row((bw + 7) / 8, '\0');
      // The dots are packed anew from the box's left edge: a glyph starting at dot 3 puts that dot
      // in the top bit, and the box's horizontal offset keeps the 3.
      for (int x = 0; x < bw; ++x)
        if (static_cast<uint8_t>(g[y * stride + (left + x) / 8]) & (0x80 >> ((left + x) % 8)))
          row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
      for (char byte : row) {
        // Two digits and the terminating zero. Without the unsigned cast, a byte of 80h would
        // widen to a negative number where char is signed, print as FFFFFF80 and be cut to FF.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(byte));
        glyphs << hex;
      }
      glyphs << "\n";
    }
    glyphs << "ENDCHAR\n";
    ++count;
  }
  std::ostringstream bdf;
  // STARTPROPERTIES and CHARS must state the true counts, six properties and `count` glyphs, as
  // the reader refuses a file whose numbers differ.
  bdf << "STARTFONT 2.1\nFONT -test-tight-medium-r-normal--" << h << "-150-75-75-c-" << w * 10
      << "-jisx0208.1983-0\nSIZE " << h << " 75 75\nFONTBOUNDINGBOX " << w << " " << h << " 0 "
      << -descent << "\nSTARTPROPERTIES 6\nPIXEL_SIZE " << h << "\nFONT_ASCENT " << h - descent
      << "\nFONT_DESCENT " << descent
      << "\nCHARSET_REGISTRY \"JISX0208.1983\"\nCHARSET_ENCODING \"0\"\nFAMILY_NAME \"Tight\"\n"
      << "ENDPROPERTIES\nCHARS " << count << "\n"
      << glyphs.str() << "ENDFONT\n";
  return bdf.str();
}

TEST(ConvertBdf, TightBoxesLandOnTheSameBaselineAsFullCellBoxes) {
  TempDir dir;
  std::string source = made_font(dir, "N16.FNT", "16x16", "nonkanji,889F-88FC");
  FontxView font(slurp(source));
  for (int descent : {0, 2, 4}) {
    std::string full = dir.write("full.bdf", bdf_of(font, false, descent));
    std::string tight = dir.write("tight.bdf", bdf_of(font, true, descent));
    // If the boxes came out alike, the comparison below would prove nothing about tight ones.
    ASSERT_NE(slurp(full), slurp(tight));
    for (const std::string& bdf : {full, tight}) {
      // --force, because OUT.FNT is written again on each turn; --name, because the BDF's family
      // name is Tight and the header must read as the source's.
      Outcome converted =
          kdj_font({"convert", bdf, "-o", dir.path("OUT.FNT"), "--force", "--name", "N16"});
      ASSERT_EQ(converted.status, 0) << converted.err;
      EXPECT_TRUE(slurp(dir.path("OUT.FNT")) == slurp(source)) << bdf << " descent " << descent;
    }
  }
}

// FreeType's PCF reading and the BDF reader agree on Debian's fonts (pcf2bdf writes the BDF).
TEST(ConvertBdf, PcfAndItsBdfGiveTheSameFont) {
  ASSERT_TRUE(on_path("pcf2bdf")) << "pcf2bdf (package pcf2bdf) is not installed";
  TempDir dir;
  for (const char* name : {"jiskan16.pcf.gz", "8x16rk.pcf.gz", "shnm6x12a.pcf.gz", "k14.pcf.gz"}) {
    std::string pcf = std::string(kX11) + name;
    Outcome bdf = program({"pcf2bdf", "-o", dir.path("font.bdf"), pcf});
    ASSERT_EQ(bdf.status, 0) << bdf.err;
    ASSERT_EQ(kdj_font({"convert", pcf, "-o", dir.path("A.FNT"), "--force"}).status, 0);
    Outcome from_bdf =
        kdj_font({"convert", dir.path("font.bdf"), "-o", dir.path("B.FNT"), "--force"});
    ASSERT_EQ(from_bdf.status, 0) << from_bdf.err;
    expect_sound(dir.path("A.FNT"));
    EXPECT_TRUE(slurp(dir.path("A.FNT")) == slurp(dir.path("B.FNT"))) << name;
  }
}

// The cell is FONT_ASCENT + FONT_DESCENT high and the glyphs' advance wide.
TEST(ConvertBdf, TheCellComesFromTheFontsLineAndAdvance) {
  TempDir dir;
  struct Case {
    const char* font;
    // `code_type` is the field of the FONTX2 header: 0 for single-byte fonts, 1 for double-byte
    // ones.
    int width, height, code_type;
  };
  for (Case c : {Case{"jiskan16.pcf.gz", 16, 16, 1}, Case{"8x16rk.pcf.gz", 8, 16, 0},
                 Case{"k14.pcf.gz", 14, 14, 1}, Case{"shnm6x12a.pcf.gz", 6, 12, 0},
                 Case{"12x24rk.pcf.gz", 12, 24, 0}}) {
    Outcome converted =
        kdj_font({"convert", std::string(kX11) + c.font, "-o", dir.path("OUT.FNT"), "--force"});
    ASSERT_EQ(converted.status, 0) << converted.err;
    FontxView view(slurp(dir.path("OUT.FNT")));
    EXPECT_EQ(view.width, c.width) << c.font;
    EXPECT_EQ(view.height, c.height) << c.font;
    EXPECT_EQ(view.code_type, c.code_type) << c.font;
  }
}

// A Unicode BDF goes to Shift-JIS, or stays Unicode with --unicode; a proportional font is
// placed as it stands and said to be one.
TEST(ConvertBdf, UnicodeAndProportionalFonts) {
  TempDir dir;
  // Each glyph is an 8 x 2 box standing on the baseline, both rows alike, so that its pattern
  // tells which glyph landed where.
  auto glyph = [](uint32_t code, int dwidth, const char* row) {
    return "STARTCHAR u\nENCODING " + std::to_string(code) + "\nDWIDTH " + std::to_string(dwidth) +
           " 0\nBBX 8 2 0 0\nBITMAP\n" + row + "\n" + row + "\nENDCHAR\n";
  };
  // The glyphs are in the order U+3042, U+4E9C, U+4E00. Two of them advance 8 dots, the width of
  // the cell, and only U+4E00, with 5, is reported as of another width.
  std::string bdf =
      "STARTFONT 2.1\nFONT x\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
      "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 3\n" +
      glyph(0x3042, 8, "81") + glyph(0x4E9C, 8, "C3") + glyph(0x4E00, 5, "F0") + "ENDFONT\n";
  std::string path = dir.write("u.bdf", bdf);
  Outcome sjis = kdj_font({"convert", path, "-o", dir.path("S.FNT")});
  ASSERT_EQ(sjis.status, 0) << sjis.err;
  EXPECT_NE(sjis.out.find("1 of another width than 8 placed as they stand"), std::string::npos)
      << sjis.out;
  FontxView s(slurp(dir.path("S.FNT")));
  EXPECT_EQ(s.codes(), (std::vector<uint16_t>{0x82A0, 0x889F, 0x88EA}));
  EXPECT_EQ(s.width, 8);
  EXPECT_EQ(s.height, 8);
  // Two rows standing on the baseline, which is one dot above the foot.
  EXPECT_EQ(s.glyph(0x82A0), std::string("\0\0\0\0\0\x81\x81\0", 8));
  Outcome unicode = kdj_font({"convert", path, "--unicode", "-o", dir.path("U.FNT")});
  ASSERT_EQ(unicode.status, 0) << unicode.err;
  FontxView u(slurp(dir.path("U.FNT")));
  // Sorted by the new coding: U+4E00 goes before U+4E9C, although in Shift-JIS U+4E9C, 889Fh,
  // comes before U+4E00, 88EAh.
  EXPECT_EQ(u.codes(), (std::vector<uint16_t>{0x3042, 0x4E00, 0x4E9C}));
  EXPECT_EQ(u.glyph(0x4E9C), std::string("\0\0\0\0\0\xC3\xC3\0", 8));
}

// Broken BDF files: the message names the file and the line or property; nothing is written.
TEST(ConvertBdf, BrokenFilesAreRefusedWithTheirLine) {
  const std::string head =
      "STARTFONT 2.1\nFONT x\nSTARTPROPERTIES 2\nFONT_ASCENT 14\nFONT_DESCENT 2\nENDPROPERTIES\n";
  const std::string glyph =
      "STARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\n81\nENDCHAR\n";
  struct Case {
    std::string text, message;
  };
  for (const Case& c : std::vector<Case>{
           {head + "CHARS 2\n" + glyph + "ENDFONT\n", "CHARS says 2 glyphs, 1 are given"},
           {head + "CHARS 1\n" + glyph + glyph + "ENDFONT\n", "line 16: more glyphs than CHARS"},
           {"STARTFONT 2.1\nSTARTPROPERTIES 3\nFONT_ASCENT 14\nENDPROPERTIES\n",
            "STARTPROPERTIES says 3 properties, 1 are given"},
           {head + "CHARS 1\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFG\n81\n"
                   "ENDCHAR\nENDFONT\n",
            "line 13: bad hex digit 'G'"},
           {head + "CHARS 1\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 100000 2 0 0\n",
            "line 11: BBX width 100000 is out of range"},
           {head + "CHARS 1\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 8 -2 0 0\n",
            "line 11: BBX height -2 is negative"},
           {"STARTFONT 2.1\nSTARTPROPERTIES 1\nPIXEL_SIZE -16\nENDPROPERTIES\n",
            "line 3: PIXEL_SIZE -16 is negative"},
           {head + "CHARS 1\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\n"
                   "ENDCHAR\nENDFONT\n",
            "line 14: BITMAP has 1 rows, BBX says 2"},
           {head + "CHARS 1\nSTARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 16 2 0 0\nBITMAP\nFF\n",
            "line 13: BITMAP row \"FF\" has 2 hex digits, BBX width 16 needs 4"},
           {head + "CHARS 1\n" + glyph, "the file ends before ENDFONT"},
           {"STARTFONT 2.1\nCHARS 0\nENDFONT\n", "no FONT_ASCENT and FONT_DESCENT"},
       }) {
    // A new directory for each case, so an OUT.FNT wrongly written by one cannot show up in the
    // next.
    TempDir dir;
    std::string path = dir.write("broken.bdf", c.text);
    Outcome converted = kdj_font({"convert", path, "-o", dir.path("OUT.FNT")});
    EXPECT_EQ(converted.status, 2) << c.message;
    EXPECT_NE(converted.err.find("kdj-font: " + path + ": "), std::string::npos) << converted.err;
    EXPECT_NE(converted.err.find(c.message), std::string::npos) << converted.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("OUT.FNT")));
  }
}

// A PNG written by the test: gray, `w` x `h`, with a layout text when given.
std::string png_of(int w, int h, const std::string& layout) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands the file over in pieces; each is appended to the string that came in as the I/O
  // pointer, so no file is needed.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_text text = {};
  text.compression = PNG_TEXT_COMPRESSION_NONE;
  text.key = const_cast<char*>("kdj-font layout");
  text.text = const_cast<char*>(layout.c_str());
  // The text is set before png_write_info, which writes the chunks ahead of the image. An empty
  // layout leaves it out, which makes a plain PNG and no sheet.
  if (!layout.empty()) png_set_text(png, info, &text, 1);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w), 255);
  for (int y = 0; y < h; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(ConvertSheet, SheetsOfTheWrongShapeAreRefused) {
  TempDir dir;
  // The rows are named by the code at their start, 16 codes apart, so the sheet holds all 256
  // glyphs.
  std::string layout =
      "single-byte cell 8x16 columns 16 rows 00 10 20 30 40 50 60 70 80 90 A0 "
      "B0 C0 D0 E0 F0";
  // 16 x 9 + 1 = 145 wide, 16 x 17 + 1 = 273 high; twice that at scale 2.
  EXPECT_EQ(
      kdj_font({"convert", dir.write("a.png", png_of(290, 546, layout)), "-o", dir.path("A.FNT")})
          .status,
      0);
  struct Case {
    std::string png, message;
  };
  // One dot too wide or too high is enough for a refusal, and neither size is a multiple of 145 x
  // 273 that another scale would explain. The last PNG is the eight-byte signature alone.
  for (const Case& c : std::vector<Case>{
           {png_of(146, 273, layout), "the sheet is 146x273 pixels; its layout needs 145x273"},
           {png_of(145, 274, layout), "the sheet is 145x274 pixels"},
           {png_of(145, 273, ""), "no \"kdj-font layout\" text"},
           {png_of(145, 273, "single-byte cell 0x16 columns 16 rows 00"),
            "the \"kdj-font layout\" text is not one kdj-font writes"},
           {"\x89PNG\r\n\x1a\n", "not a PNG image"},
       }) {
    std::string path = dir.write("bad.png", c.png);
    Outcome converted = kdj_font({"convert", path, "-o", dir.path("OUT.FNT")});
    EXPECT_EQ(converted.status, 2) << c.message;
    EXPECT_NE(converted.err.find("kdj-font: " + path + ": " + c.message), std::string::npos)
        << converted.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("OUT.FNT")));
  }
}

// A file that cannot be read.
class FailingSource final : public fontx::Source {
 public:
  // 128 KiB, so that there is something to read and the reader cannot take the file for an empty
  // one.
  uint64_t size() const override { return 1 << 17; }
  bool read(uint64_t, size_t, char*) const override { return false; }
};

// Each reader's failure has its kind, so that a caller can tell the failures apart without
// reading the message.
TEST(FaceReaders, FailuresHaveTheirKind) {
  using fontmake::FaceError;
  // The line is 300 + 0 dots high, more than the one byte for the height in a FONTX2 header can
  // state.
  const std::string cell =
      "STARTFONT 2.1\nSTARTPROPERTIES 2\nFONT_ASCENT 300\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 0\n"
      "ENDFONT\n";
  // One row of glyphs needs 17 + 1 = 18 dots of height, so of the 146x18 sheet below only the
  // width is wrong.
  const std::string layout = "single-byte cell 8x16 columns 16 rows 00";
  struct Case {
    const char* what;
    fontmake::FaceReading reading;
    FaceError kind;
    const char* message;
  };
  // The readers are called directly, without the program around them. The raw file's 100 bytes fit
  // neither count of glyphs: at 16 bytes for an 8x16 glyph, even 256 of them take 4096.
  const Case cases[] = {
      {"a BDF fault", fontmake::read_bdf("STARTFONT 2.1\nCHARS x\n"), FaceError::malformed,
       "line 2: CHARS is not a whole number"},
      {"a BDF line past 64 KiB",
       fontmake::read_bdf("STARTFONT 2.1\n" + std::string(200000, 'A') + "\n"),
       FaceError::too_large, "a line longer than 64 KiB"},
      {"a BDF cell of 300 dots", fontmake::read_bdf(cell), FaceError::bad_cell, "the cell is 300"},
      {"a BDF file that cannot be read", fontmake::read_bdf(FailingSource()), FaceError::unreadable,
       "the file cannot be read"},
      {"a raw file of the wrong length", fontmake::read_raw(std::string(100, '\0'), 8, 16),
       FaceError::wrong_length, "100 bytes is neither 256 nor 8836 glyphs of 8x16"},
      {"a PNG cut short", fontmake::read_sheet("\x89PNG\r\n\x1a\n"), FaceError::malformed,
       "not a PNG image"},
      {"a PNG without a layout", fontmake::read_sheet(png_of(145, 273, "")), FaceError::not_a_sheet,
       "no \"kdj-font layout\" text"},
      {"a sheet of the wrong size", fontmake::read_sheet(png_of(146, 18, layout)),
       FaceError::malformed, "the sheet is 146x18 pixels"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.reading) << c.what;
    EXPECT_EQ(c.reading.error().kind, c.kind) << c.what;
    EXPECT_NE(c.reading.message().find(c.message), std::string::npos)
        << c.what << ": " << c.reading.message();
  }
  // A face built by hand: KOI8-R is single-byte, so 4000h is none of its codes, and the face has
  // no other glyph.
  fontmake::BitmapFace koi8;
  koi8.registry = "KOI8-R";
  koi8.glyphs.push_back({0x4000, 8, 8, 8, 0, 0, std::string(8, '\0')});
  codes::UnicodeCodes codes;
  EXPECT_TRUE(fontmake::code_face(koi8, codes).failed(FaceError::charset));
}

// A layout that lists the blocks and the name gives the very file back without --codes.
TEST(ConvertSheet, BlocksAndNameInTheLayoutText) {
  TempDir dir;
  // 94 columns of 9 dots and one row of 17, plus the gaps.
  std::string layout =
      "shift-jis cell 8x16 columns 94 rows 2121 name 5348454554202020 "
      "blocks 8140-8142 8144-8144";
  // The sheet is 94 * 9 + 1 = 847 by 18 dots, for JIS row 21h, 8140h to 819Eh. The layout gives
  // the name as the hex digits of its eight bytes, so its trailing spaces are kept.
  std::string path = dir.write("s.png", png_of(94 * 9 + 1, 17 + 1, layout));
  Outcome converted = kdj_font({"convert", path, "-o", dir.path("S.FNT")});
  ASSERT_EQ(converted.status, 0) << converted.err;
  FontxView s(slurp(dir.path("S.FNT")));
  EXPECT_EQ(s.name, "SHEET   ");
  // 8143h has its cell on the sheet, but lies in the gap between the two blocks and so gets no
  // glyph.
  EXPECT_EQ(s.codes(), (std::vector<uint16_t>{0x8140, 0x8141, 0x8142, 0x8144}));
}

TEST(ConvertScalable, DrawnAtTheSizeOrRefusedWhenItCannotBeLoaded) {
  TempDir dir;
  Outcome drawn = kdj_font(
      {"convert", kIpaGothic, "--size", "32x32", "--codes", "level1", "-o", dir.path("I32.FNT")});
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  expect_sound(dir.path("I32.FNT"));
  EXPECT_NE(drawn.out.find("2965 drawn from"), std::string::npos) << drawn.out;
  // Only the first 4096 bytes, so the font's tables run past the end of the file.
  std::string cut = slurp(kIpaGothic).substr(0, 4096);
  // An outline font has no cell of its own, so --size is needed, with or without --codes; the
  // third run gives both and fails on the file alone.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"convert", kIpaGothic, "-o", dir.path("OUT.FNT")},
           {"convert", kIpaGothic, "--codes", "level1", "-o", dir.path("OUT.FNT")},
           {"convert", dir.write("cut.ttf", cut), "--size", "32x32", "--codes", "level1", "-o",
            dir.path("OUT.FNT")},
       }) {
    Outcome refused = kdj_font(args);
    EXPECT_EQ(refused.status, 2) << args[1];
    if (args[1].ends_with("cut.ttf")) {
      EXPECT_NE(refused.err.find("cut.ttf: FreeType cannot load it"), std::string::npos)
          << refused.err;
    }
    EXPECT_TRUE(refused.err.starts_with("kdj-font: ")) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("OUT.FNT")));
  }
}

TEST(ConvertFontx, RecodedBothWaysAndCutToASubset) {
  TempDir dir;
  std::string sjis = made_font(dir, "J16.FNT", "16x16", "jis0208");
  ASSERT_EQ(kdj_font({"convert", sjis, "--unicode", "-o", dir.path("U.FNT")}).status, 0);
  expect_sound(dir.path("U.FNT"));
  EXPECT_EQ(FontxView(slurp(dir.path("U.FNT"))).glyph(0x4E9C),
            FontxView(slurp(sjis)).glyph(0x889F));
  // The Unicode file's blocks hold blank glyphs in the gaps merged; the codes keep them out.
  Outcome back =
      kdj_font({"convert", dir.path("U.FNT"), "--codes", "jis0208", "-o", dir.path("BACK.FNT")});
  ASSERT_EQ(back.status, 0) << back.err;
  // The files are equal to the byte, so going through Unicode loses neither the name nor the
  // blocks.
  EXPECT_TRUE(slurp(dir.path("BACK.FNT")) == slurp(sjis));

  std::string text = dir.write("t.txt", "亜あ");
  ASSERT_EQ(kdj_font({"convert", sjis, "--text", text, "-o", dir.path("SUB.FNT")}).status, 0);
  FontxView sub(slurp(dir.path("SUB.FNT")));
  EXPECT_EQ(sub.codes(), (std::vector<uint16_t>{0x82A0, 0x889F}));
  EXPECT_EQ(sub.glyph(0x889F), FontxView(slurp(sjis)).glyph(0x889F));
}

TEST(ConvertFontx, MergedTheFirstFileThatHoldsACodeWins) {
  TempDir dir;
  // The two files overlap at 8143h to 8145h. Each fills its glyphs with one byte of its own, 11h
  // or 22h, so a glyph shows which file it came from; 32 bytes are 16 rows of 2.
  auto a = dir.write("a.fnt", fontx2_double("A", 16, 16, {{0x8140, 0x8145}},
                                            [](uint16_t) { return std::string(32, '\x11'); }));
  auto b = dir.write("b.fnt", fontx2_double("B", 16, 16, {{0x8143, 0x8148}, {0x889F, 0x889F}},
                                            [](uint16_t) { return std::string(32, '\x22'); }));
  Outcome merged = kdj_font({"convert", a, b, "-o", dir.path("M.FNT")});
  ASSERT_EQ(merged.status, 0) << merged.err;
  expect_sound(dir.path("M.FNT"));
  FontxView m(slurp(dir.path("M.FNT")));
  EXPECT_EQ(m.codes(), (std::vector<uint16_t>{0x8140, 0x8141, 0x8142, 0x8143, 0x8144, 0x8145,
                                              0x8146, 0x8147, 0x8148, 0x889F}));
  // 8145h is in both files and comes from A; 8146h is the first code that B alone holds.
  EXPECT_EQ(m.glyph(0x8145), std::string(32, '\x11'));
  EXPECT_EQ(m.glyph(0x8146), std::string(32, '\x22'));
  EXPECT_EQ(m.name, "A       ");
}

// Every real file, faulty or not, converts to a sound file in both codings.
TEST(ConvertFontx, EveryRealFontMakesASoundFile) {
  std::filesystem::path dir = fixture_font("ILGZ16XB.FNT").parent_path();
  TempDir out;
  size_t converted = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // Files of other kinds, such as an X11 .pcf.gz, are passed over. The ending is matched
    // anywhere in the name, in all lower or all upper case only.
    if (name.find(".fnt") == std::string::npos && name.find(".FNT") == std::string::npos) continue;
    for (bool unicode : {false, true}) {
      std::vector<std::string> args = {"convert", entry.path().string(), "-o", out.path("OUT.FNT"),
                                       "--force"};
      if (unicode) args.push_back("--unicode");
      Outcome made = kdj_font(args);
      ASSERT_EQ(made.status, 0) << name << made.err;
      expect_sound(out.path("OUT.FNT"));
      ++converted;
    }
  }
  // Without a floor the test would pass on an empty directory; at least 19 fonts, each in two
  // codings, have to have been converted.
  EXPECT_GE(converted, 2u * 19);
}

TEST(ConvertRaw, HeaderlessFilesOfTheirGlyphsAlone) {
  TempDir dir;
  std::string single = dir.write("raw8x16", headerless(16));
  ASSERT_EQ(kdj_font({"convert", "--raw", "8x16", single, "-o", dir.path("R.FNT"), "--name", "RAW"})
                .status,
            0);
  // A single-byte FONTX2 header is 17 bytes: 6 of signature, 8 of name, then width, height and
  // code type. The glyphs follow unchanged.
  EXPECT_EQ(slurp(dir.path("R.FNT")).substr(17), slurp(single));
  FontxView grid(slurp(fixture_font("ILGZ16XB.FNT")));
  // A double-byte header ends in its table of blocks, so its length varies and is taken from the
  // view.
  std::string glyphs = grid.data.substr(grid.header_length);
  std::string path = dir.write("raw16x16", glyphs);
  ASSERT_EQ(
      kdj_font({"convert", "--raw", "16x16", path, "-o", dir.path("G.FNT"), "--name", "ILGZ16XB"})
          .status,
      0);
  // The same 8836 glyphs under the same name give the same file, including the block table, which
  // the raw file does not carry.
  EXPECT_TRUE(slurp(dir.path("G.FNT")) == grid.data);
  // A 16x15 glyph takes 30 bytes, so 8836 of them are 265080, while the file has 8836 * 32 =
  // 282752.
  Outcome wrong = kdj_font({"convert", "--raw", "16x15", path, "-o", dir.path("W.FNT")});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("neither 256 nor 8836 glyphs of 16x15"), std::string::npos) << wrong.err;
}

// A Unicode source made into a Unicode font keeps every code point: U+00A2, U+2016, U+301C,
// U+2014 and U+2212 keep their own glyphs, not those of the code points CP932 maps them to.
// From a FONTX2 file, from its ISO10646 BDF and from its sheet alike; a mapping applies only
// where the coding changes, and the report says how many codes it changed.
TEST(ConvertUnicode, AUnicodeFontStaysUnderItsCodePoints) {
  TempDir dir;
  const std::string original = slurp(fixture_font("font12x13ja.fnt").string());
  // The glyphs expected are read from the file as it stands, before the repair, so the repaired
  // copy is held to them as well.
  const std::vector<std::pair<uint16_t, std::string>> source = glyphs_by_code(original, 4203);
  ASSERT_EQ(kdj_font({"repair", fixture_font("font12x13ja.fnt").string(), "-o", dir.path("JA.FNT")})
                .status,
            0);
  ASSERT_EQ(kdj_font({"export", dir.path("JA.FNT"), "-o", dir.path("ja.bdf")}).status, 0);
  ASSERT_EQ(kdj_font({"export", dir.path("JA.FNT"), "-o", dir.path("ja.png")}).status, 0);
  for (const std::string& from : {fixture_font("font12x13ja.fnt").string(), dir.path("JA.FNT"),
                                  dir.path("ja.bdf"), dir.path("ja.png")}) {
    Outcome made = kdj_font({"convert", from, "--unicode", "-o", dir.path("U.FNT"), "--force"});
    ASSERT_EQ(made.status, 0) << from << made.err;
    EXPECT_EQ(made.out.find("mapped through"), std::string::npos) << from << made.out;
    expect_sound(dir.path("U.FNT"));
    FontxView u(slurp(dir.path("U.FNT")));
    for (const auto& [code, glyph] : source) {
      // BDF lists no blank glyph but spaces.
      if (from.ends_with(".bdf") && glyph.find_first_not_of('\0') == std::string::npos &&
          code != 0x20 && code != 0xA0 && code != 0x3000)
        continue;
      ASSERT_EQ(u.glyph(code), glyph) << from << " U+" << std::hex << code;
    }
  }
  // To Shift-JIS the mapping applies, and is counted.
  Outcome sjis = kdj_font({"convert", dir.path("JA.FNT"), "-o", dir.path("S.FNT")});
  ASSERT_EQ(sjis.status, 0) << sjis.err;
  EXPECT_NE(sjis.out.find(" codes mapped through CP932 (each glyph under another code than in the "
                          "font)"),
            std::string::npos)
      << sjis.out;
}

// BDF 2.3's gray levels: SIZE's fourth number gives the bits a dot, and a dot is set at half
// intensity or more. A row longer than its box is named.
TEST(ConvertBdf, GrayLevelsAndLongRows) {
  TempDir dir;
  auto font = [](const std::string& size, const std::string& rows) {
    return "STARTFONT 2.3\nFONT x\nSIZE " + size +
           "\nSTARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
           "STARTCHAR a\nENCODING 65\nDWIDTH 4 0\nBBX 4 2 0 0\nBITMAP\n" +
           rows + "ENDCHAR\nENDFONT\n";
  };
  struct Case {
    std::string size, rows, glyph;  // the glyph's two rows as FONTX2 bytes
  };
  // 1Bh is 00 01 10 11 in bits, so dots of level 0 to 3; the last two are set, which gives 0011,
  // packed as 30h. With 4 bits, 78F0 gives 0110, or 60h. In the 8-bit rows 7Fh is just under half
  // and 80h at it.
  for (const Case& c : std::vector<Case>{
           // 2 bits a dot: 0, 1, 2, 3 in a row; half intensity (2) and more set the dot.
           {"16 75 75 2", "1B\n1B\n", std::string("\x30\x30", 2)},
           {"16 75 75 2", "FF\n00\n", std::string("\xF0\x00", 2)},
           // 4 bits: 7 is under half, 8 at it.
           {"16 75 75 4", "78F0\n0000\n", std::string("\x60\x00", 2)},
           // 8 bits a dot.
           {"16 75 75 8", "7F80FF00\n00000080\n", std::string("\x60\x10", 2)},
           {"16 75 75", "A0\n50\n", std::string("\xA0\x50", 2)},
       }) {
    Outcome made = kdj_font(
        {"convert", dir.write("g.bdf", font(c.size, c.rows)), "-o", dir.path("G.FNT"), "--force"});
    ASSERT_EQ(made.status, 0) << c.size << made.err;
    EXPECT_EQ(FontxView(slurp(dir.path("G.FNT"))).glyph(0x41), c.glyph) << c.size << " " << c.rows;
  }
  Outcome odd = kdj_font(
      {"convert", dir.write("g.bdf", font("16 75 75 3", "00\n00\n")), "-o", dir.path("O.FNT")});
  EXPECT_EQ(odd.status, 2);
  EXPECT_NE(odd.err.find("line 3: SIZE gives 3 bits a dot; BDF has 1, 2, 4 or 8"),
            std::string::npos)
      << odd.err;
  // Four dots of 2 bits need two hex digits, so a row of one digit is refused.
  Outcome two_bit_short = kdj_font(
      {"convert", dir.write("g.bdf", font("16 75 75 2", "1\n1\n")), "-o", dir.path("O.FNT")});
  EXPECT_EQ(two_bit_short.status, 2);
  // Too many digits only draw a warning: a 4-dot row takes A0, the FF past it is dropped, and the
  // run succeeds.
  Outcome long_rows = kdj_font({"convert", dir.write("g.bdf", font("16 75 75", "A0FF\n50\n")), "-o",
                                dir.path("L.FNT"), "--force"});
  ASSERT_EQ(long_rows.status, 0) << long_rows.err;
  EXPECT_NE(long_rows.err.find("g.bdf: line 14: 1 glyph has BITMAP rows longer than their box; "
                               "the digits past it are ignored"),
            std::string::npos)
      << long_rows.err;
  EXPECT_EQ(FontxView(slurp(dir.path("L.FNT"))).glyph(0x41), std::string("\xA0\x50", 2));
}

// Glyphs no code of a BDF's charset names are counted by its registry.
TEST(ConvertBdf, GlyphsWithNoCodeAreCountedByTheRegistry) {
  TempDir dir;
  // 8140h to 8143h, the first two glyphs (JIS 2121h and 2122h) unencoded.
  std::string text = bdf_of(FontxView(fontx2_double("J", 16, 16, {{0x8140, 0x8143}})), false, 2);
  // The line feed is part of the text sought, so a longer number that starts with the same digits
  // cannot match.
  for (const char* encoding : {"ENCODING 8481\n", "ENCODING 8482\n"})
    text.replace(text.find(encoding), std::strlen(encoding), "ENCODING -1\n");
  const std::string bdf = dir.write("J.bdf", text);
  Outcome converted = kdj_font({"convert", bdf, "-o", dir.path("OUT.FNT")});
  ASSERT_EQ(converted.status, 0) << converted.err;
  // The file is still made from the other two glyphs, and the count names the BDF and its charset.
  EXPECT_NE(converted.out.find(bdf + ": 2 glyphs with no code of JISX0208.1983-0 left out\n"),
            std::string::npos)
      << converted.out;
}

}  // namespace
}  // namespace kdjtest
