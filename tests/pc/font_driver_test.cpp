#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pc/font_driver.h"

namespace fs = std::filesystem;

namespace {

const char* const kJiskan16 = "/usr/share/fonts/X11/misc/jiskan16.pcf.gz";
const char* const kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

using Glyph = std::vector<uint8_t>;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "kdj-font-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  fs::path path_;
};

std::string le16(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string fontx_header(int width, int height, int code_type) {
  return std::string("FONTX2TESTFONT") + static_cast<char>(width) + static_cast<char>(height) +
         static_cast<char>(code_type);
}

// Glyph bytes of a code in the fixtures: every byte different from its neighbours.
std::string fixture_glyph(uint16_t code, size_t size) {
  std::string g(size, '\0');
  for (size_t i = 0; i < size; ++i) g[i] = static_cast<char>((code * 7 + i * 13 + 1) & 0xFF);
  return g;
}

std::string fontx_double(int width, int height,
                         const std::vector<std::pair<uint16_t, uint16_t>>& blocks,
                         int count_byte = -1) {
  size_t size = static_cast<size_t>((width + 7) / 8) * height;
  std::string f = fontx_header(width, height, 1);
  f += static_cast<char>(count_byte >= 0 ? count_byte : static_cast<int>(blocks.size()));
  for (auto [first, last] : blocks) f += le16(first) + le16(last);
  for (auto [first, last] : blocks)
    for (unsigned c = first; c <= last; ++c) f += fixture_glyph(static_cast<uint16_t>(c), size);
  return f;
}

std::string fontx_single(int width, int height) {
  size_t size = static_cast<size_t>((width + 7) / 8) * height;
  std::string f = fontx_header(width, height, 0);
  for (unsigned c = 0; c < 256; ++c) f += fixture_glyph(static_cast<uint16_t>(c), size);
  return f;
}

Glyph bytes_of(const std::string& s) {
  return Glyph(s.begin(), s.end());
}

// Reads a code into a buffer prefilled with 0xA5, so an untouched buffer shows.
Glyph read(pc::FontReader& reader, uint16_t code, uint16_t* status = nullptr) {
  Glyph g(static_cast<size_t>((reader.width() + 7) / 8) * reader.height(), 0xA5);
  uint16_t s = reader.read(code, g.data());
  if (status) *status = s;
  return g;
}

bool untouched(const Glyph& g) {
  return std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0xA5; });
}

int dots(const Glyph& g) {
  int n = 0;
  for (uint8_t b : g) n += __builtin_popcount(b);
  return n;
}

bool dot(const Glyph& g, int width, int x, int y) {
  return (g[y * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
}

pc::FontReader* query(pc::FontDriver& d, pc::GlyphKind kind, int w, int h,
                      uint16_t* status = nullptr) {
  uint16_t s = 0xFFFF;
  pc::FontReader* r = d.query(kind, static_cast<uint8_t>(w), static_cast<uint8_t>(h), s);
  if (status) *status = s;
  return r;
}

constexpr auto kSingle = pc::GlyphKind::single_byte;
constexpr auto kDouble = pc::GlyphKind::double_byte;

// jiskan16's glyph of a JIS code, read with FreeType alone, placed by the font's ascent.
Glyph jiskan16_glyph(uint16_t jis) {
  Glyph g(32, 0);
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return g;
  FT_Face face;
  if (FT_New_Face(lib, kJiskan16, 0, &face) == 0) {
    FT_Set_Charmap(face, face->charmaps[0]);
    FT_Select_Size(face, 0);
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    if (FT_Load_Char(face, jis, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
      const FT_Bitmap& b = face->glyph->bitmap;
      for (unsigned r = 0; r < b.rows; ++r)
        for (unsigned c = 0; c < b.width; ++c) {
          int x = face->glyph->bitmap_left + static_cast<int>(c);
          int y = ascent - face->glyph->bitmap_top + static_cast<int>(r);
          if (x < 0 || x >= 16 || y < 0 || y >= 16) continue;
          if ((b.buffer[r * b.pitch + c / 8] >> (7 - c % 8)) & 1)
            g[y * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(lib);
  return g;
}

}  // namespace

// The installed fonts: jiskan16 gives the kanji at 16 x 16, a JIS X 0201 font the ANK.
TEST(FontDriverInstalled, HiraganaAFromJiskan16) {
  ASSERT_TRUE(fs::exists(kJiskan16)) << kJiskan16 << " is missing (package xfonts-intl-japanese)";
  pc::FontDriver driver("");
  uint16_t status;
  pc::FontReader* reader = query(driver, kDouble, 16, 16, &status);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(reader->width(), 16);
  EXPECT_EQ(reader->height(), 16);
  Glyph a = read(*reader, 0x82A0, &status);  // あ, JIS 2422h
  EXPECT_EQ(status, 0);
  EXPECT_GT(dots(a), 30);
  EXPECT_EQ(a, jiskan16_glyph(0x2422));
  // The long horizontal stroke of あ near the top, and nothing in the bottom row.
  EXPECT_GE(__builtin_popcount(a[4]) + __builtin_popcount(a[5]), 9);
  EXPECT_EQ(a[30] | a[31], 0);
  // 亜 (889Fh, JIS 3021h) is another glyph; ─ (849Fh, JIS 2821h) the box-drawing rule.
  EXPECT_EQ(read(*reader, 0x889F), jiskan16_glyph(0x3021));
  EXPECT_NE(read(*reader, 0x889F), a);
  EXPECT_EQ(read(*reader, 0x849F), jiskan16_glyph(0x2821));
}

TEST(FontDriverInstalled, AnkReaderHasAsciiAndKatakana) {
  pc::FontDriver driver("");
  pc::FontReader* reader = query(driver, kSingle, 8, 16);
  ASSERT_NE(reader, nullptr);
  for (uint16_t code = 0x21; code <= 0x7E; ++code) {
    uint16_t status;
    Glyph g = read(*reader, code, &status);
    EXPECT_EQ(status, 0) << std::hex << code;
    EXPECT_GT(dots(g), 0) << std::hex << code;
  }
  for (uint16_t code = 0xA1; code <= 0xDF; ++code) {
    uint16_t status;
    Glyph g = read(*reader, code, &status);
    EXPECT_EQ(status, 0) << std::hex << code;
    EXPECT_GT(dots(g), 0) << std::hex << code;
  }
  EXPECT_NE(read(*reader, 0xB1), read(*reader, 0xB2));  // ｱ, ｲ
  uint16_t status;
  EXPECT_EQ(dots(read(*reader, 0x20, &status)), 0);  // the blank is a glyph
  EXPECT_EQ(status, 0);
}

TEST(FontDriverInstalled, SizesOfTheInstalledFonts) {
  pc::FontDriver driver("");
  struct Case {
    pc::GlyphKind kind;
    int width, height;
    uint16_t code;
  };
  for (Case c :
       {Case{kDouble, 24, 24, 0x82A0}, Case{kDouble, 14, 14, 0x82A0}, Case{kDouble, 12, 12, 0x82A0},
        Case{kSingle, 12, 24, 0xB1}, Case{kSingle, 7, 14, 0x41}}) {
    pc::FontReader* reader = query(driver, c.kind, c.width, c.height);
    ASSERT_NE(reader, nullptr) << c.width << "x" << c.height;
    uint16_t status;
    EXPECT_GT(dots(read(*reader, c.code, &status)), 0) << c.width << "x" << c.height;
    EXPECT_EQ(status, 0);
  }
}

TEST(FontDriverInstalled, QueryIsCachedPerKindAndSize) {
  pc::FontDriver driver("");
  pc::FontReader* first = query(driver, kDouble, 16, 16);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(query(driver, kDouble, 16, 16), first);
  EXPECT_NE(query(driver, kSingle, 8, 16), first);
  Glyph g1 = read(*first, 0x82A0), g2 = read(*first, 0x82A0);
  EXPECT_EQ(g1, g2);
}

// Line graphics at 01h..1Fh: which of the four edge midpoints each piece reaches.
TEST(FontDriverLineGraphics, PiecesReachTheirEdges) {
  pc::FontDriver driver("");
  pc::FontReader* reader = query(driver, kSingle, 8, 16);
  ASSERT_NE(reader, nullptr);
  struct Piece {
    uint16_t code;
    bool left, right, up, down;
  };
  for (Piece p : {Piece{0x01, 0, 1, 0, 1}, Piece{0x02, 1, 0, 0, 1}, Piece{0x03, 0, 1, 1, 0},
                  Piece{0x04, 1, 0, 1, 0}, Piece{0x05, 0, 0, 1, 1}, Piece{0x06, 1, 1, 0, 0},
                  Piece{0x10, 1, 1, 1, 1}, Piece{0x15, 1, 1, 1, 0}, Piece{0x16, 1, 1, 0, 1},
                  Piece{0x17, 1, 0, 1, 1}, Piece{0x19, 0, 1, 1, 1}}) {
    uint16_t status;
    Glyph g = read(*reader, p.code, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dot(g, 8, 0, 7), p.left) << std::hex << p.code;
    EXPECT_EQ(dot(g, 8, 7, 7), p.right) << std::hex << p.code;
    EXPECT_EQ(dot(g, 8, 3, 0), p.up) << std::hex << p.code;
    EXPECT_EQ(dot(g, 8, 3, 15), p.down) << std::hex << p.code;
  }
}

// The editor draws its rules as rows of 06h: one full row, nothing else, so they join.
TEST(FontDriverLineGraphics, RuleSpansTheWholeCell) {
  // The installed bitmap font and a scalable font draw the same rule.
  ASSERT_TRUE(fs::exists(kIpaGothic)) << kIpaGothic << " is missing (package fonts-ipafont-gothic)";
  const std::vector<std::string> lists{"", kIpaGothic};
  for (const std::string& list : lists) {
    pc::FontDriver driver(list);
    pc::FontReader* reader = query(driver, kSingle, 8, 16);
    ASSERT_NE(reader, nullptr) << list;
    uint16_t status;
    Glyph rule = read(*reader, 0x06, &status);
    EXPECT_EQ(status, 0);
    Glyph expected(16, 0);
    expected[7] = 0xFF;
    EXPECT_EQ(rule, expected) << list;
  }
}

TEST(FontDriverLineGraphics, NulAndUnassignedCodesLeaveTheBuffer) {
  pc::FontDriver driver("");
  pc::FontReader* reader = query(driver, kSingle, 8, 16);
  ASSERT_NE(reader, nullptr);
  for (uint16_t code : {0x00, 0x08, 0x0D, 0x80, 0xA0, 0xE0, 0xFF, 0x100, 0x82A0}) {
    uint16_t status = 0;
    EXPECT_TRUE(untouched(read(*reader, code, &status))) << std::hex << code;
    EXPECT_NE(status, 0) << std::hex << code;
  }
  pc::FontReader* kanji = query(driver, kDouble, 16, 16);
  ASSERT_NE(kanji, nullptr);
  for (uint16_t code : {0x0000, 0x0041, 0x8540, 0x81AD, 0xF040, 0x827F}) {
    uint16_t status = 0;
    EXPECT_TRUE(untouched(read(*kanji, code, &status))) << std::hex << code;
    EXPECT_NE(status, 0) << std::hex << code;
  }
}

// KDJ_FONTS: the first listed file that offers a kind and size, and only listed files.
TEST(FontDriverList, FontxFilesGiveTheirExactBytes) {
  TempDir dir;
  std::string kanji =
      dir.write("K16.FNT", fontx_double(16, 16, {{0x8140, 0x817E}, {0x82A0, 0x82A1}}));
  std::string ank = dir.write("A8.FNT", fontx_single(8, 16));
  pc::FontDriver driver(kanji + ":" + ank);
  pc::FontReader* k = query(driver, kDouble, 16, 16);
  ASSERT_NE(k, nullptr);
  uint16_t status;
  EXPECT_EQ(read(*k, 0x82A1, &status), bytes_of(fixture_glyph(0x82A1, 32)));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read(*k, 0x8140), bytes_of(fixture_glyph(0x8140, 32)));
  EXPECT_TRUE(untouched(read(*k, 0x82A2, &status)));
  EXPECT_NE(status, 0);
  EXPECT_TRUE(untouched(read(*k, 0x817F, &status)));

  pc::FontReader* a = query(driver, kSingle, 8, 16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(read(*a, 0x41), bytes_of(fixture_glyph(0x41, 16)));
  // A FONTX2 file's own control glyphs, not the drawn line graphics.
  EXPECT_EQ(read(*a, 0x06), bytes_of(fixture_glyph(0x06, 16)));
  EXPECT_EQ(read(*a, 0xFF), bytes_of(fixture_glyph(0xFF, 16)));
}

TEST(FontDriverList, MissingSizeAndKindGiveNoReader) {
  TempDir dir;
  std::string kanji = dir.write("K16.FNT", fontx_double(16, 16, {{0x82A0, 0x82A0}}));
  pc::FontDriver driver(kanji);
  uint16_t status = 0;
  EXPECT_EQ(query(driver, kDouble, 24, 24, &status), nullptr);
  EXPECT_NE(status, 0);
  status = 0;
  // Installed fonts have 8 x 16 ANK glyphs, but only the listed file counts.
  EXPECT_EQ(query(driver, kSingle, 8, 16, &status), nullptr);
  EXPECT_NE(status, 0);
  EXPECT_EQ(query(driver, kSingle, 8, 16, &status), nullptr);  // and again, from the cache
  EXPECT_NE(status, 0);
  EXPECT_EQ(query(driver, kDouble, 0, 0, &status), nullptr);
  EXPECT_NE(status, 0);
  EXPECT_NE(query(driver, kDouble, 16, 16, &status), nullptr);
  EXPECT_EQ(status, 0);
}

TEST(FontDriverList, FirstListedFileThatOffersTheSizeWins) {
  TempDir dir;
  std::string f24 = dir.write("K24.FNT", fontx_double(24, 24, {{0x82A0, 0x82A0}}));
  std::string first = dir.write("FIRST.FNT", fontx_double(16, 16, {{0x82A0, 0x82A0}}));
  // Different glyph bytes for the same code in the second file.
  std::string second_bytes = fontx_double(16, 16, {{0x82A0, 0x82A0}});
  for (size_t i = 22; i < second_bytes.size(); ++i)
    second_bytes[i] = static_cast<char>(~second_bytes[i]);
  std::string second = dir.write("SECOND.FNT", second_bytes);
  std::string missing = (fs::path(f24).parent_path() / "NONE.FNT").string();
  pc::FontDriver driver(missing + "::" + f24 + ":" + first + ":" + second);
  pc::FontReader* r16 = query(driver, kDouble, 16, 16);
  pc::FontReader* r24 = query(driver, kDouble, 24, 24);
  ASSERT_NE(r16, nullptr);
  ASSERT_NE(r24, nullptr);
  EXPECT_EQ(read(*r16, 0x82A0), bytes_of(fixture_glyph(0x82A0, 32)));
  EXPECT_EQ(read(*r24, 0x82A0), bytes_of(fixture_glyph(0x82A0, 72)));
}

// A FIFO or device listed as a font is passed over with a warning; start-up never waits.
TEST(FontDriverList, FifoAndDeviceAreSkippedWithAWarning) {
  TempDir dir;
  std::string kanji = dir.write("K16.FNT", fontx_double(16, 16, {{0x82A0, 0x82A0}}));
  const std::string fifo = (fs::path(kanji).parent_path() / "FIFO.FNT").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  pc::FontDriver driver(fifo + ":/dev/zero:" + kanji);
  std::string warnings;
  driver.on_warning([&](const std::string& text) { warnings += text; });
  pc::FontReader* r16 = query(driver, kDouble, 16, 16);
  ASSERT_NE(r16, nullptr);
  EXPECT_EQ(read(*r16, 0x82A0), bytes_of(fixture_glyph(0x82A0, 32)));
  EXPECT_EQ(warnings, "kdj: KDJ_FONTS: " + fifo +
                          " is not a regular file; skipped\n"
                          "kdj: KDJ_FONTS: /dev/zero is not a regular file; skipped\n");
  // Each file is looked at once.
  EXPECT_EQ(query(driver, kSingle, 8, 16), nullptr);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2);
}

// The program that gives a warning names itself: the editor "kdj", kdj-font its own name;
// files given one by one are named without KDJ_FONTS. A FONTX2 file larger than any table
// can describe is passed over unread (a sparse 1.2 GB file here).
TEST(FontDriverList, WarningsNameTheProgramAndHugeFilesAreSkipped) {
  TempDir dir;
  std::string kanji = dir.write("K16.FNT", fontx_double(16, 16, {{0x82A0, 0x82A0}}));
  std::string header = fontx_header(24, 24, 1) + static_cast<char>(255);
  for (int i = 0; i < 255; ++i) header += le16(0x0000) + le16(0xFFFF);
  std::string huge = dir.write("HUGE.FNT", header);
  ASSERT_EQ(truncate(huge.c_str(), off_t{18 + 4 * 255} + off_t{255} * 65536 * 72), 0);
  struct Case {
    std::string program;
    bool listed;
    std::string prefix;
  };
  for (const Case& c :
       {Case{"kdj", true, "kdj: KDJ_FONTS: "}, Case{"kdj-font", true, "kdj-font: KDJ_FONTS: "},
        Case{"kdj-font", false, "kdj-font: "}}) {
    std::unique_ptr<pc::FontDriver> driver =
        c.listed ? std::make_unique<pc::FontDriver>("/dev/zero:" + huge + ":" + kanji, c.program)
                 : std::make_unique<pc::FontDriver>(
                       std::vector<std::string>{"/dev/zero", huge, kanji}, c.program);
    std::string warnings;
    driver->on_warning([&](const std::string& text) { warnings += text; });
    EXPECT_NE(query(*driver, kDouble, 16, 16), nullptr);
    EXPECT_EQ(query(*driver, kDouble, 24, 24), nullptr);
    EXPECT_EQ(warnings, c.prefix + "/dev/zero is not a regular file; skipped\n" + c.prefix + huge +
                            " is 1203241998 bytes, more than any FONTX2 font; skipped\n")
        << c.program;
  }
}

// A block stored end first whose glyphs are there (only so is the file's length exact): the
// driver reads it the other way round, and every later block at its own place.
TEST(FontDriverList, ReversedBlockThatHoldsItsGlyphs) {
  TempDir dir;
  std::string font = fontx_double(16, 16, {{0x8140, 0x8142}, {0x82A0, 0x82A1}});
  std::swap(font[18], font[20]);
  std::swap(font[19], font[21]);
  pc::FontDriver driver(dir.write("REV.FNT", font));
  pc::FontReader* r16 = query(driver, kDouble, 16, 16);
  ASSERT_NE(r16, nullptr);
  EXPECT_EQ(read(*r16, 0x8141), bytes_of(fixture_glyph(0x8141, 32)));
  EXPECT_EQ(read(*r16, 0x82A1), bytes_of(fixture_glyph(0x82A1, 32)));
}

// Real FONTX2 files are often inconsistent; each of these cases comes from a converter.
TEST(FontDriverList, InconsistentFontxFiles) {
  TempDir dir;
  // Glyph data cut short: the last code's glyph is incomplete.
  std::string cut = fontx_double(16, 16, {{0x8140, 0x8142}});
  cut.resize(cut.size() - 1);
  // 257 one-code blocks with the count stored modulo 256.
  std::vector<uint16_t> codes;
  for (unsigned code = 0x8840; codes.size() < 257; ++code)
    if ((code & 0xFF) >= 0x40 && (code & 0xFF) <= 0xFC && (code & 0xFF) != 0x7F)
      codes.push_back(static_cast<uint16_t>(code));
  std::vector<std::pair<uint16_t, uint16_t>> many;
  for (uint16_t code : codes) many.emplace_back(code, code);
  std::string wrapped = fontx_double(8, 8, many, 1);
  // Unicode code points in the block table: U+3042 for あ.
  std::string unicode = fontx_double(14, 14, {{0x3042, 0x3042}});
  // A reversed block holds nothing; the next block's glyphs follow the header directly.
  std::string reversed = fontx_double(12, 12, {{0x82A1, 0x82A0}, {0x889F, 0x889F}});
  pc::FontDriver driver(dir.write("CUT.FNT", cut) + ":" + dir.write("WRAP.FNT", wrapped) + ":" +
                        dir.write("UNI.FNT", unicode) + ":" + dir.write("REV.FNT", reversed));
  uint16_t status;
  pc::FontReader* r16 = query(driver, kDouble, 16, 16);
  ASSERT_NE(r16, nullptr);
  EXPECT_EQ(read(*r16, 0x8141), bytes_of(fixture_glyph(0x8141, 32)));
  EXPECT_TRUE(untouched(read(*r16, 0x8142, &status)));
  EXPECT_NE(status, 0);

  pc::FontReader* r8 = query(driver, kDouble, 8, 8);
  ASSERT_NE(r8, nullptr);
  EXPECT_EQ(read(*r8, codes[200]), bytes_of(fixture_glyph(codes[200], 8)));
  EXPECT_EQ(read(*r8, codes[256]), bytes_of(fixture_glyph(codes[256], 8)));

  pc::FontReader* r14 = query(driver, kDouble, 14, 14);
  ASSERT_NE(r14, nullptr);
  EXPECT_EQ(read(*r14, 0x82A0, &status), bytes_of(fixture_glyph(0x3042, 28)));
  EXPECT_EQ(status, 0);

  pc::FontReader* r12 = query(driver, kDouble, 12, 12);
  ASSERT_NE(r12, nullptr);
  EXPECT_TRUE(untouched(read(*r12, 0x82A0)));
  EXPECT_EQ(read(*r12, 0x889F), bytes_of(fixture_glyph(0x889F, 24)));
}

TEST(FontDriverList, HeaderlessAnkFile) {
  TempDir dir;
  std::string raw;
  for (unsigned c = 0; c < 256; ++c) raw += fixture_glyph(static_cast<uint16_t>(c), 14);
  pc::FontDriver driver(dir.write("RAW14.FNT", raw));
  pc::FontReader* r = query(driver, kSingle, 8, 14);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(read(*r, 0xB1), bytes_of(fixture_glyph(0xB1, 14)));
  EXPECT_EQ(query(driver, kSingle, 8, 16), nullptr);
}

// BDF fonts through FreeType, by their encoding, placed by FONT_ASCENT.
namespace {

// bits: dots of 1, 2, 4 or 8 bits.
std::string bdf(const std::string& registry, int pixel, int ascent, int descent,
                const std::string& chars, int count, int bits = 1) {
  return "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--" + std::to_string(pixel) +
         "-150-75-75-c-160-" + registry + "-0\nSIZE " + std::to_string(pixel) + " 75 75" +
         (bits == 1 ? "" : " " + std::to_string(bits)) +
         "\nFONTBOUNDINGBOX 16 16 0 -2\nSTARTPROPERTIES 4\nFONT_ASCENT " + std::to_string(ascent) +
         "\nFONT_DESCENT " + std::to_string(descent) + "\nCHARSET_REGISTRY \"" + registry +
         "\"\nCHARSET_ENCODING \"0\"\nENDPROPERTIES\nCHARS " + std::to_string(count) + "\n" +
         chars + "ENDFONT\n";
}

// A 4 x 3 box, its lower left corner 5 dots above the baseline at x offset 2.
std::string bdf_char(unsigned encoding, int advance) {
  return "STARTCHAR c" + std::to_string(encoding) + "\nENCODING " + std::to_string(encoding) +
         "\nSWIDTH 1000 0\nDWIDTH " + std::to_string(advance) +
         " 0\nBBX 4 3 2 5\nBITMAP\nF0\n90\nF0\nENDCHAR\n";
}

// A 16 x 16 character whose BITMAP section holds `bitmap` (rows of hexadecimal digits).
std::string bdf_char_16(unsigned encoding, const std::string& bitmap) {
  return "STARTCHAR c" + std::to_string(encoding) + "\nENCODING " + std::to_string(encoding) +
         "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 16 0 -2\n" + bitmap + "ENDCHAR\n";
}

Glyph box_glyph(int width, int ascent) {
  int stride = (width + 7) / 8;
  Glyph g(static_cast<size_t>(stride) * 16, 0);
  int top = ascent - 8;
  g[top * stride] = 0x3C;
  g[(top + 1) * stride] = 0x24;
  g[(top + 2) * stride] = 0x3C;
  return g;
}

}  // namespace

TEST(FontDriverBdf, JisEncodedFonts) {
  TempDir dir;
  std::string kanji = dir.write("k.bdf", bdf("JISX0208.1983", 16, 14, 2, bdf_char(0x2422, 16), 1));
  std::string kana = dir.write(
      "rk.bdf", bdf("JISX0201.1976", 16, 13, 3, bdf_char(0xB1, 8) + bdf_char(0x41, 8), 2));
  pc::FontDriver driver(kanji + ":" + kana);
  pc::FontReader* k = query(driver, kDouble, 16, 16);
  ASSERT_NE(k, nullptr);
  uint16_t status;
  EXPECT_EQ(read(*k, 0x82A0, &status), box_glyph(16, 14));  // JIS 2422h
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(untouched(read(*k, 0x82A1, &status)));
  EXPECT_NE(status, 0);
  pc::FontReader* a = query(driver, kSingle, 8, 16);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(read(*a, 0xB1), box_glyph(8, 13));
  EXPECT_EQ(read(*a, 0x41), box_glyph(8, 13));
  EXPECT_TRUE(untouched(read(*a, 0xB2)));
  EXPECT_EQ(query(driver, kDouble, 8, 16), nullptr);
  EXPECT_EQ(query(driver, kSingle, 16, 16), nullptr);
}

TEST(FontDriverBdf, GrayAndMissingBitmaps) {
  // 2 bits a dot: F0h is two dots at full intensity and two off; 8 bits: 80h and up is on.
  std::string gray2, gray8;
  for (int row = 0; row < 16; ++row) {
    gray2 += "F0F0F0F0\n";
    gray8 += "FF7F80000000000000000000000000FF\n";
  }
  const std::string a = bdf_char_16(0x2422, "BITMAP\n" + gray2);  // あ
  TempDir dir;
  const std::string two = dir.write("g2.bdf", bdf("JISX0208.1983", 16, 14, 2, a, 1, 2));
  const std::string eight = dir.write(
      "g8.bdf", bdf("JISX0208.1983", 16, 14, 2, bdf_char_16(0x2422, "BITMAP\n" + gray8), 1, 8));
  // A character without a BITMAP section is blank.
  std::string mono;
  for (int row = 0; row < 16; ++row) mono += "FFFF\n";
  const std::string none =
      dir.write("n.bdf", bdf("JISX0208.1983", 16, 14, 2,
                             bdf_char_16(0x2422, "BITMAP\n" + mono) + bdf_char_16(0x2421, ""), 2));
  struct Case {
    std::string path;
    uint16_t code;
    Glyph glyph;
  };
  const Case cases[] = {{two, 0x82A0, Glyph(32, 0xCC)},
                        {eight, 0x82A0,
                         [] {
                           Glyph g(32, 0);
                           for (int row = 0; row < 16; ++row)
                             g[2 * row] = 0xA0, g[2 * row + 1] = 0x01;
                           return g;
                         }()},
                        {none, 0x829F, Glyph(32, 0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pc::FontDriver driver(c.path);
    pc::FontReader* r = query(driver, kDouble, 16, 16);
    ASSERT_NE(r, nullptr);
    uint16_t status;
    EXPECT_EQ(read(*r, c.code, &status), c.glyph);
    EXPECT_EQ(status, 0);
  }
}

TEST(FontDriverBdf, UnicodeFontGivesBothKinds) {
  TempDir dir;
  // A (U+0041), ｱ (U+FF71) half width; あ (U+3042) full width.
  std::string uni =
      dir.write("u.bdf", bdf("ISO10646", 16, 14, 2,
                             bdf_char(0x41, 8) + bdf_char(0xFF71, 8) + bdf_char(0x3042, 16), 3));
  pc::FontDriver driver(uni);
  pc::FontReader* a = query(driver, kSingle, 8, 16);
  pc::FontReader* k = query(driver, kDouble, 16, 16);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(read(*a, 0x41), box_glyph(8, 14));
  EXPECT_EQ(read(*a, 0xB1), box_glyph(8, 14));
  EXPECT_EQ(read(*k, 0x82A0), box_glyph(16, 14));
  EXPECT_TRUE(untouched(read(*k, 0x8141)));
}

TEST(FontDriverScalable, RendersAnySizeInTheCell) {
  ASSERT_TRUE(fs::exists(kIpaGothic)) << kIpaGothic << " is missing (package fonts-ipafont-gothic)";
  pc::FontDriver driver(kIpaGothic);
  for (int size : {16, 20, 24}) {
    pc::FontReader* k = query(driver, kDouble, size, size);
    ASSERT_NE(k, nullptr) << size;
    uint16_t status;
    Glyph g = read(*k, 0x82A0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(dots(g), size) << size;
    // Inside the cell: the outer rows and columns of あ stay clear at these sizes.
    int stride = (size + 7) / 8;
    for (int x = 0; x < size; ++x) EXPECT_FALSE(dot(g, size, x, size - 1)) << size;
    for (int y = 0; y < size; ++y) EXPECT_FALSE(dot(g, size, size - 1, y)) << size;
    (void)stride;
    // Spare bits of the last byte of each row stay 0.
    if (size % 8) {
      for (int y = 0; y < size; ++y)
        EXPECT_EQ(g[y * stride + stride - 1] & (0xFF >> (size % 8)), 0) << size;
    }
  }
  pc::FontReader* a = query(driver, kSingle, 8, 16);
  ASSERT_NE(a, nullptr);
  Glyph capital = read(*a, 0x41), kana = read(*a, 0xB1);
  EXPECT_GT(dots(capital), 8);
  EXPECT_GT(dots(kana), 8);
  // The baseline: A sits on it, g hangs below it.
  int lowest_a = -1, lowest_g = -1;
  Glyph small_g = read(*a, 0x67);
  for (int y = 0; y < 16; ++y) {
    if (capital[y]) lowest_a = y;
    if (small_g[y]) lowest_g = y;
  }
  EXPECT_GE(lowest_a, 11);
  EXPECT_LE(lowest_a, 14);
  EXPECT_GT(lowest_g, lowest_a);
}

// Shift-JIS to JIS X 0208 at the edges of the trail byte ranges and the lead byte blocks.
TEST(FontDriverBdf, ShiftJisToJisConversion) {
  TempDir dir;
  const std::vector<std::pair<uint16_t, uint16_t>> pairs{
      {0x8140, 0x2121}, {0x817E, 0x215F}, {0x8180, 0x2160}, {0x819E, 0x217E}, {0x819F, 0x2221},
      {0x81FC, 0x227E}, {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426}, {0xEFFC, 0x7E7E}};
  std::string chars;
  for (auto [sjis, jis] : pairs) chars += bdf_char(jis, 16);
  pc::FontDriver driver(
      dir.write("k.bdf", bdf("JISX0208.1990", 16, 14, 2, chars, static_cast<int>(pairs.size()))));
  pc::FontReader* k = query(driver, kDouble, 16, 16);
  ASSERT_NE(k, nullptr);
  for (auto [sjis, jis] : pairs) {
    uint16_t status = 0xFFFF;
    EXPECT_EQ(read(*k, sjis, &status), box_glyph(16, 14)) << std::hex << sjis;
    EXPECT_EQ(status, 0) << std::hex << sjis;
  }
  // Neighbours that are other JIS codes or none at all.
  for (uint16_t sjis : {0x8141, 0x817F, 0x81A0, 0x9F40, 0xE03F, 0xF040, 0x2121}) {
    uint16_t status = 0;
    EXPECT_TRUE(untouched(read(*k, sjis, &status))) << std::hex << sjis;
    EXPECT_NE(status, 0) << std::hex << sjis;
  }
}

// The sample font the build makes from the font driver.
TEST(SampleFont, HoldsTheNonKanjiRowsAndLevelOneKanji) {
  std::ifstream in(std::string(KDJ_BINARY_DIR) + "/SAMPLE16.FNT", std::ios::binary);
  ASSERT_TRUE(in) << "the build makes SAMPLE16.FNT";
  std::string f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GE(f.size(), 18u);
  EXPECT_EQ(f.substr(0, 14), "FONTX2SAMPLE16");
  EXPECT_EQ(f[14], 16);
  EXPECT_EQ(f[15], 16);
  EXPECT_EQ(f[16], 1);
  size_t blocks = static_cast<uint8_t>(f[17]);
  ASSERT_GE(f.size(), 18 + 4 * blocks);
  auto word = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(f[at]) | static_cast<uint8_t>(f[at + 1])
                                                                   << 8);
  };
  size_t glyphs = 0, a_offset = 0;
  for (size_t i = 0; i < blocks; ++i) {
    uint16_t first = word(18 + 4 * i), last = word(20 + 4 * i);
    // One block per half of a lead byte's trail range.
    EXPECT_EQ(first >> 8, last >> 8);
    EXPECT_TRUE(((first & 0xFF) == 0x40 && (last & 0xFF) == 0x7E) ||
                ((first & 0xFF) == 0x80 && (last & 0xFF) == 0xFC))
        << std::hex << first << "-" << last;
    if (first <= 0x82A0 && 0x82A0 <= last)
      a_offset = 18 + 4 * blocks + 32 * (glyphs + 0x82A0 - first);
    glyphs += last - first + 1u;
  }
  EXPECT_EQ(word(18), 0x8140);
  EXPECT_EQ(word(20 + 4 * (blocks - 1)), 0x98FC);  // level 1 ends in row 47 (lead 98h)
  EXPECT_EQ(f.size(), 18 + 4 * blocks + 32 * glyphs);
  ASSERT_NE(a_offset, 0u);
  const char* list = getenv("KDJ_FONTS");
  pc::FontDriver driver(list ? list : "");
  if (pc::FontReader* k = query(driver, kDouble, 16, 16)) {
    Glyph expected(32, 0);
    k->read(0x82A0, expected.data());
    EXPECT_EQ(bytes_of(f.substr(a_offset, 32)), expected);
    EXPECT_GT(dots(expected), 0);
  }
}
