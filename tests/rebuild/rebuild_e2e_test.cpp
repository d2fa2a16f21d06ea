// The rebuild driven through kdj-replay, with the font driver's glyphs taken from FONTX2
// fixtures (KDJ_FONTS), so that the glyph expected for a new code is known exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "host/exit_status.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

std::string driver_glyph(uint16_t code) {
  return std::string(32, static_cast<char>((code * 7) ^ 0xA5));
}

// The driver offers 8 x 16 single-byte glyphs and 16 x 16 glyphs of 8140h-81FCh and
// 889Fh-88FCh, for the time of one test.
class DriverFonts {
 public:
  explicit DriverFonts(const fs::path& dir) {
    if (const char* old = std::getenv("KDJ_FONTS")) saved_ = old;
    write_file(dir / "ANK16.FNT", fontx2_single("ANK16", 8, 16));
    write_file(dir / "KNJ16.FNT",
               fontx2_double("KNJ16", 16, 16, {{0x8140, 0x81FC}, {0x889F, 0x88FC}}, driver_glyph));
    const std::string list = (dir / "ANK16.FNT").string() + ":" + (dir / "KNJ16.FNT").string();
    setenv("KDJ_FONTS", list.c_str(), 1);
  }
  ~DriverFonts() {
    if (saved_)
      setenv("KDJ_FONTS", saved_->c_str(), 1);
    else
      unsetenv("KDJ_FONTS");
  }

 private:
  std::optional<std::string> saved_;
};

// One line each: every redraw of the map empties the keyboard buffer.
std::string pages_down(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "key PgDn\n";
  return s;
}

TEST(RebuildEndToEnd, NewCodesFromTheDriverOldOnesCopied) {
  const fs::path fonts = temp_dir();
  DriverFonts driver(fonts);
  const fs::path dir = temp_dir();
  fs::create_directories(dir / "fonts");
  const std::string old_font =
      fontx2_double("OLDFONT", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81FC}});
  write_file(dir / "fonts" / "K16.FNT", old_font);
  std::string right14 = "key Down Down Down Down Down Down Down";
  for (int i = 0; i < 15; ++i) right14 += " Right";
  const std::string script = "key ^Q ^P\n" + right14 + " Space\n" +  // 817Fh, between blocks
                             pages_down(7) +
                             "key Down Down Down Down Down Down Down Down Down "
                             "Down Space\n" +  // 88A0h, in the driver
                             pages_down(8) +
                             "key Space\n" +  // 9000h, not in the driver
                             "key S-Enter\nkey Esc\nkey y\n";
  ReplayResult r = run_replay(script, "fonts/K16.FNT", {}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FontxView got(read_file(dir / "fonts" / "K16.NEW"));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x81FC}, {0x88A0, 0x88A0}, {0x9000, 0x9000}}));
  EXPECT_EQ(got.name, "OLDFONT ");
  const FontxView old(old_font);
  for (uint16_t c = 0x8140; c <= 0x81FC; ++c) {
    if (c == 0x817F) continue;
    ASSERT_EQ(got.glyph(c), old.glyph(c)) << std::hex << c;
  }
  EXPECT_EQ(got.glyph(0x817F), driver_glyph(0x817F));
  EXPECT_EQ(got.glyph(0x88A0), driver_glyph(0x88A0));
  EXPECT_EQ(got.glyph(0x9000), std::string(32, '\0'));
  EXPECT_EQ(read_file(dir / "fonts" / "K16.FNT"), old_font);
  EXPECT_FALSE(fs::exists(dir / "fonts" / ".NEW"));
  EXPECT_FALSE(fs::exists(dir / ".NEW"));
}

TEST(RebuildEndToEnd, NoDriverGlyphsOfTheFontsSizeGiveBlanks) {
  const fs::path fonts = temp_dir();
  DriverFonts driver(fonts);
  const fs::path dir = temp_dir();
  fs::create_directories(dir / "fonts");
  const std::string old_font = fontx2_double("BIG24", 24, 24, {{0x8140, 0x817E}});
  write_file(dir / "fonts" / "k24.fnt", old_font);
  ReplayResult r =
      run_replay("key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n", "./fonts/k24.fnt", {}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const FontxView got(read_file(dir / "fonts" / "k24.NEW"));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8140, 0x817E}}));
  EXPECT_EQ(got.glyph(0x8100), std::string(72, '\0'));
  EXPECT_EQ(got.glyph(0x8141), FontxView(old_font).glyph(0x8141));
}

TEST(RebuildEndToEnd, RebuildOfANewFileWritesNW1AndTheOldFileStaysTheOneEdited) {
  const fs::path dir = temp_dir();
  const std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x817E}});
  write_file(dir / "KANJI.NEW", old_font);
  ReplayResult r = run_replay("key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n", "KANJI.NEW",
                              {"--trace", (dir / "trace.txt").string()}, dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "KANJI.NW1"));
  EXPECT_EQ(read_file(dir / "KANJI.NEW"), old_font);
}

TEST(RebuildEndToEnd, RefusedCreateEndsTheProgramInOrder) {
  const fs::path dir = temp_dir();
  const std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x817E}});
  write_file(dir / "K16.FNT", old_font);
  ReplayResult r = run_replay("key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n", "K16.FNT",
                              {"--fail", "70"}, dir);
  EXPECT_EQ(r.exit_code, host::kExitRunFailure) << r.err;
  EXPECT_NE(r.err.find("\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF"), std::string::npos)
      << r.err;  // 書き込み
  EXPECT_FALSE(fs::exists(dir / "K16.NEW"));
  EXPECT_EQ(read_file(dir / "K16.FNT"), old_font);
  const auto lines = r.trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
  bool cursor = false;
  for (const auto& l : lines) cursor = cursor || l == "cursor 06 07";
  EXPECT_TRUE(cursor);
}

}  // namespace
}  // namespace kdjtest
