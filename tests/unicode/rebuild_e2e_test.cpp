// The rebuild of Unicode-coded fonts through kdj-replay: codes marked in the code map make the
// new file, the codes added take the font driver's glyphs for those code points, more than 255
// runs are packed into 255 blocks with the blank glyphs that costs shown, and NAME.NEW is read
// back as a display library reads it (hagl: the block table scanned for the code) and checked
// with kdj-font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/font_check.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screens.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

// A FONTX2 file read as hagl's fontx.c reads it: the glyphs follow the table in block order,
// and a code's glyph is found by scanning the blocks, adding up the lengths of those before.
// `count` stands for the count byte where that wrapped past 255.
struct HaglFont {
  explicit HaglFont(std::string file, std::optional<size_t> count = std::nullopt)
      : bytes(std::move(file)) {
    if (bytes.size() < 18 || bytes.compare(0, 6, "FONTX2") != 0 || bytes[16] != 1) return;
    width = static_cast<uint8_t>(bytes[14]);
    height = static_cast<uint8_t>(bytes[15]);
    size = static_cast<size_t>((width + 7) / 8) * height;
    const size_t n = count ? *count : static_cast<uint8_t>(bytes[17]);
    if (bytes.size() < 18 + 4 * n) return;
    auto word = [&](size_t at) {
      return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                   static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    for (size_t i = 0; i < n; ++i) blocks.emplace_back(word(18 + 4 * i), word(20 + 4 * i));
    glyphs_at = 18 + 4 * n;
    valid = true;
  }

  std::optional<std::string> glyph(uint16_t code) const {
    size_t before = 0;
    for (const auto& [first, last] : blocks) {
      if (code >= first && code <= last) {
        const size_t at = glyphs_at + (before + code - first) * size;
        if (at + size > bytes.size()) return std::nullopt;
        return bytes.substr(at, size);
      }
      before += static_cast<size_t>(last - first) + 1;
    }
    return std::nullopt;
  }

  std::set<uint16_t> codes() const {
    std::set<uint16_t> s;
    for (const auto& [first, last] : blocks)
      for (uint32_t c = first; c <= last; ++c) s.insert(static_cast<uint16_t>(c));
    return s;
  }
  size_t glyph_total() const {
    size_t n = 0;
    for (const auto& [first, last] : blocks) n += static_cast<size_t>(last - first) + 1;
    return n;
  }

  std::string bytes;
  bool valid = false;
  int width = 0, height = 0;
  size_t size = 0, glyphs_at = 0;
  CodeBlocks blocks;
};

CodeBlocks runs_of(const std::set<uint16_t>& codes) {
  CodeBlocks runs;
  for (uint16_t c : codes) {
    if (!runs.empty() && runs.back().second + 1 == c)
      runs.back().second = c;
    else
      runs.emplace_back(c, c);
  }
  return runs;
}

std::string fixture(const std::string& name) {
  const std::string bytes = read_file(fixture_font(name));
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

// One key a line: every redraw of the map empties the keyboard buffer.
std::string keys(const std::string& name, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += "key " + name + "\n";
  return s;
}

// The new file of a run, which kdj-font check must find sound and Unicode-coded.
HaglFont rebuilt(const ReplayResult& r, std::optional<size_t> count = std::nullopt) {
  const fs::path file = r.dir / "FONT.NEW";
  std::string report;
  EXPECT_EQ(kdj_font_check(file, report), 0) << report;
  EXPECT_NE(report.find("result:     sound"), std::string::npos) << report;
  EXPECT_NE(report.find("likely Unicode"), std::string::npos) << report;
  HaglFont got(read_file(file), count);
  EXPECT_TRUE(got.valid);
  EXPECT_LE(got.blocks.size(), 255u);
  return got;
}

ReplayResult run_on(const std::string& font, const std::string& script,
                    const std::vector<std::string>& driver_files) {
  const fs::path dir = temp_dir();
  write_file(dir / "FONT.FNT", font);
  std::string list = screen_fonts_variable();
  for (const std::string& f : driver_files) list += ":" + f;
  return run_replay(script, "FONT.FNT", {}, dir, {list});
}

// Driver glyphs told apart from every font's for the same code.
std::string driver_glyph(uint16_t code, int w, int h) {
  return default_glyph(static_cast<uint16_t>(code ^ 0x5A5A), w, h);
}

// MDA_9x14.fnt (0000h-007Fh, 00A0h-017Fh, ...): U+0041 dropped; U+0080, U+3001, U+3042 and
// U+FF71 added, each filled by the driver of the case or left blank.
TEST(UnicodeRebuild, AddedCodePointsTakeTheDriversGlyphs) {
  const std::string font = fixture("MDA_9x14.fnt");
  const HaglFont old(font);
  ASSERT_TRUE(old.valid);
  ASSERT_EQ(old.width, 9);
  ASSERT_EQ(old.height, 14);
  const std::string script =
      "key ^Q ^P\nkey Down Down Down Down Right Space\n"  // 0041h off
      "key Down Down Down Down Left Left Space\n" +       // 0080h
      keys("PgDn", 0x30) +
      "key Right Space\n"                                     // 3001h
      "key Down Down Down Down Space\n" +                     // 3042h
      keys("PgDn", 0xFF - 0x30) +                             //
      "key Down Down Down Down Down Down Down Right Space\n"  // FF71h
      "key S-Enter\n";
  const auto dir = temp_dir();
  const std::string sjis_driver = (dir / "KNJ9.FNT").string(),
                    unicode_driver = (dir / "UNI9.FNT").string(),
                    single_driver = (dir / "ANK9.FNT").string();
  auto glyph = [](uint16_t c) { return driver_glyph(c, 9, 14); };
  write_file(sjis_driver,
             fontx2_double("KNJ9", 9, 14, {{0x8140, 0x81FC}, {0x82A0, 0x82F1}}, glyph));
  write_file(unicode_driver,
             fontx2_double("UNI9", 9, 14, {{0x0080, 0x0080}, {0x3000, 0x30FF}}, glyph));
  write_file(single_driver, fontx2_single("ANK9", 9, 14, glyph));
  const std::string blank(old.size, '\0');
  const struct {
    const char* name;
    std::vector<std::string> driver;
    std::map<uint16_t, std::string> added;
    size_t stayed_blank;  // as the panel says
  } cases[] = {
      {"a Shift-JIS driver font",
       {sjis_driver, single_driver},
       {{0x0080, blank}, {0x3001, glyph(0x8141)}, {0x3042, glyph(0x82A0)}, {0xFF71, glyph(0xB1)}},
       1},
      {"a Unicode-coded driver font",
       {unicode_driver, single_driver},
       {{0x0080, glyph(0x0080)},
        {0x3001, glyph(0x3001)},
        {0x3042, glyph(0x3042)},
        {0xFF71, glyph(0xB1)}},
       0},
      {"no driver font of the size",
       {},
       {{0x0080, blank}, {0x3001, blank}, {0x3042, blank}, {0xFF71, blank}},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Where added codes stayed blank, a notice says how many until a key is pressed.
    const ReplayResult r =
        run_on(font,
               script + (c.stayed_blank ? "dump blank\nkey Enter\n" : "dump written\n") +
                   "key Esc\nkey y\n",
               c.driver);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto panel = r.dump(c.stayed_blank ? "blank" : "written");
    ASSERT_FALSE(panel.empty());
    EXPECT_EQ(shows_text(panel, sjis("追加したコードのうち"), 17, 224, 0), c.stayed_blank > 0);
    if (c.stayed_blank) {
      EXPECT_TRUE(shows_text(panel, sjis("フォントを再構築しました"), 18, 176, 0));
      EXPECT_TRUE(shows_text(panel,
                             sjis("字形のない " + std::to_string(c.stayed_blank) + " 文字は空白."),
                             17, 240, 0));
      EXPECT_TRUE(shows_text(panel, sjis("何かキーを押してください."), 18, 272, 0));
    }
    const HaglFont got = rebuilt(r);
    std::set<uint16_t> want = old.codes();
    want.erase(0x0041);
    for (uint16_t p : {0x0080, 0x3001, 0x3042, 0xFF71}) want.insert(p);
    EXPECT_EQ(got.blocks, runs_of(want));
    EXPECT_EQ(got.bytes.compare(0, 17, font, 0, 17), 0);  // signature, name, size, code type
    for (uint16_t code : want) {
      const auto it = c.added.find(code);
      if (it != c.added.end())
        EXPECT_EQ(got.glyph(code), it->second) << std::hex << code;
      else
        ASSERT_EQ(got.glyph(code), old.glyph(code)) << std::hex << code;
    }
    EXPECT_EQ(got.glyph(0x0041), std::nullopt);
    EXPECT_EQ(read_file(r.dir / "FONT.FNT"), font);
  }
}

// 300 runs of one code, a code apart: the 45 lowest gaps are merged (all equal, the lowest
// first), which costs 45 blank glyphs, though the driver has glyphs for them (the codes were
// not asked for); the notice says so until a key is pressed.
TEST(UnicodeRebuild, MoreThan255RunsArePackedAndTheBlanksShown) {
  std::set<uint16_t> codes;
  CodeBlocks blocks;
  for (uint16_t k = 0; k < 300; ++k) {
    const auto c = static_cast<uint16_t>(0x0100 + 2 * k);
    codes.insert(c);
    blocks.emplace_back(c, c);
  }
  // Written with a wrapped count byte (300 - 256), as converters leave it.
  std::string font = fontx2_double("RUNS", 8, 8, blocks);
  const HaglFont old(font, 300);
  ASSERT_TRUE(old.valid);
  const fs::path driver = temp_dir() / "UNI8.FNT";
  write_file(driver, fontx2_double("UNI8", 8, 8, {{0x0100, 0x03FF}},
                                   [](uint16_t c) { return driver_glyph(c, 8, 8); }));
  // Space twice on 0100h: unmarked and marked again, a change all the same.
  const ReplayResult r =
      run_on(font,
             "key ^Q ^P\nkey Space Left Space\nkey S-Enter\ndump packed\nkey Enter\n"
             "dump after\nkey Esc\nkey y\n",
             {driver.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const HaglFont got = rebuilt(r);
  ASSERT_EQ(got.blocks.size(), 255u);
  EXPECT_EQ(got.blocks.front(), (std::pair<uint16_t, uint16_t>{0x0100, 0x015A}));
  EXPECT_EQ(got.blocks[1], (std::pair<uint16_t, uint16_t>{0x015C, 0x015C}));
  EXPECT_EQ(got.blocks.back(), (std::pair<uint16_t, uint16_t>{0x0356, 0x0356}));
  EXPECT_EQ(got.glyph_total(), 300u + 45u);
  for (uint16_t c = 0x0100; c <= 0x0356; ++c) {
    if (codes.count(c))
      ASSERT_EQ(got.glyph(c), old.glyph(c)) << std::hex << c;
    else if (c < 0x015A)
      ASSERT_EQ(got.glyph(c), std::string(8, '\0')) << std::hex << c;
    else
      ASSERT_EQ(got.glyph(c), std::nullopt) << std::hex << c;
  }
  const auto packed = r.dump("packed");
  ASSERT_FALSE(packed.empty());
  EXPECT_TRUE(shows_text(packed, sjis("フォントを再構築しました"), 18, 176, 0));
  EXPECT_TRUE(shows_text(packed, sjis("コード区間を255にまとめ,"), 17, 224, 0));
  EXPECT_TRUE(shows_text(packed, sjis("空白 45 文字を加えました."), 17, 240, 0));
  EXPECT_TRUE(shows_text(packed, sjis("何かキーを押してください."), 18, 272, 0));
  const auto after = r.dump("after");
  ASSERT_FALSE(after.empty());
  EXPECT_FALSE(shows_text(after, sjis("フォントを再構築しました"), 18, 176, 0));
}

// The six real Unicode-coded files rebuilt with their own codes (a code toggled twice): every
// code once, with the glyph hagl finds first in the old file; where the codes make more than
// 255 runs they are packed into 255 blocks, the codes added blank and counted as shown.
TEST(UnicodeRebuild, TheRealFilesKeepEveryGlyph) {
  const struct {
    const char* name;
    size_t blocks;  // the true count where the count byte wrapped
  } cases[] = {{"MDA_9x14.fnt", 113}, {"ib8x8u.fnt", 229},       {"font7x14.fnt", 253},
               {"unscii-8.fnt", 184}, {"font12x13ja.fnt", 4203}, {"font9x15.fnt", 513}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string font = fixture(c.name);
    const HaglFont old(font, c.blocks);
    ASSERT_TRUE(old.valid);
    const std::set<uint16_t> codes = old.codes();
    const bool packs = runs_of(codes).size() > 255;
    const ReplayResult r =
        run_on(font,
               std::string("key ^Q ^P\nkey Space Left Space\nkey S-Enter\n") +
                   (packs ? "dump packed\nkey Enter\n" : "") + "key Esc\nkey y\n",
               {});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const HaglFont got = rebuilt(r);
    size_t blanks = 0;
    for (const auto& [first, last] : got.blocks) {
      for (uint32_t k = first; k <= last; ++k) {
        const auto code = static_cast<uint16_t>(k);
        if (codes.count(code)) {
          ASSERT_EQ(got.glyph(code), old.glyph(code)) << std::hex << k;
        } else {
          ASSERT_EQ(got.glyph(code), std::string(old.size, '\0')) << std::hex << k;
          ++blanks;
        }
      }
    }
    EXPECT_EQ(got.glyph_total(), codes.size() + blanks);
    if (!packs) {
      EXPECT_EQ(got.blocks, runs_of(codes));
      continue;
    }
    EXPECT_EQ(got.blocks.size(), 255u);
    EXPECT_GT(blanks, 0u);
    const auto packed = r.dump("packed");
    ASSERT_FALSE(packed.empty());
    EXPECT_TRUE(shows_text(packed, sjis("空白 " + std::to_string(blanks) + " 文字を加えました."),
                           17, 240, 0));
  }
}

// A 7 x 13 font coded in Unicode, made from the X11 font 7x13 (ISO10646): with that font in the
// driver's list, an added Cyrillic A takes its glyph; hiragana A, which it lacks, stays blank,
// and the notice says so.
TEST(UnicodeRebuild, ABitmapFontOfTheCellDrawsTheAddedCodes) {
  const fs::path dir = temp_dir();
  const std::string x11 = fixture_font("7x13.pcf.gz").string();
  auto convert = [&](const std::string& codes, const fs::path& out) {
    const std::string command = std::string(KDJ_BINARY_DIR) + "/kdj-font convert -q '" + x11 +
                                "' --unicode --codes " + codes + " -o '" + out.string() + "'";
    return std::system(command.c_str());
  };
  ASSERT_EQ(convert("U+0020-U+007E", dir / "SMALL.FNT"), 0);
  ASSERT_EQ(convert("U+0020-U+007E,U+0410", dir / "REF.FNT"), 0);
  const std::string font = read_file(dir / "SMALL.FNT");
  const HaglFont reference(read_file(dir / "REF.FNT"));
  ASSERT_TRUE(reference.valid);
  ASSERT_TRUE(reference.glyph(0x0410));
  ASSERT_NE(reference.glyph(0x0410), std::string(reference.size, '\0'));
  const ReplayResult r =
      run_on(font,
             "key ^Q ^P\n" + keys("PgDn", 4) + "key Down Space\n" +                    // 0410h
                 keys("PgDn", 0x2C) + "key Down Down Down Down Right Right Space\n" +  // 3042h
                 "key S-Enter\ndump blank\nkey Enter\nkey Esc\nkey y\n",
             {x11});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const HaglFont got = rebuilt(r);
  EXPECT_EQ(got.glyph(0x0410), reference.glyph(0x0410));
  EXPECT_EQ(got.glyph(0x3042), std::string(got.size, '\0'));
  const auto panel = r.dump("blank");
  ASSERT_FALSE(panel.empty());
  EXPECT_TRUE(shows_text(panel, sjis("字形のない 1 文字は空白."), 17, 240, 0));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
