// The code map and the jump screen driven through kdj-replay: the screens, the ways out of
// the map and the file they write.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/test_rig.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

const std::string kCircle = "\x81\x9B", kDash = "\x81\x7C";  // ○ －
const CodeBlocks kBlocks = {{0x8140, 0x817E}, {0x8180, 0x81FC}};

struct MapRun {
  std::string font = fontx2_double("K16", 16, 16, kBlocks);
  ReplayResult r;
  fs::path new_file() const { return r.dir / "K16.NEW"; }
  bool traced(const std::string& prefix) const {
    for (const auto& l : r.trace_lines())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
};

MapRun run(const std::string& script, MapRun in = {}) {
  fs::path dir = temp_dir();
  write_file(dir / "K16.FNT", in.font);
  in.r = run_replay(script, "K16.FNT", {}, dir, {screen_fonts_variable()});
  return in;
}

std::string hex4(unsigned v) {
  char t[8];
  std::snprintf(t, sizeof t, "%04X", v);
  return t;
}

void expect_map(Memory m, unsigned base, const std::vector<unsigned>& marked_rows) {
  EXPECT_TRUE(shows_text(m, "0 1 2 3 4 5 6 7 8 9 A B C D E F", 18, 56, 1));
  for (int row = 0; row < 16; ++row) {
    EXPECT_TRUE(shows_text(m, hex4(base + 16 * row), 12, 80 + 16 * row, 1)) << row;
  }
  for (unsigned row : marked_rows)
    EXPECT_TRUE(shows_text(m, kCircle, 17 + 2 * 1, 80 + 16 * row, 0)) << row;
  // The halftone around the cells, and the frame's left and right edges.
  EXPECT_EQ(screen_byte(m, 10, 32), 0xAA);
  EXPECT_EQ(screen_byte(m, 10, 33), 0x55);
  EXPECT_TRUE(rect_is(m, 9, 32, 1, 320, 0x06));
  EXPECT_TRUE(rect_is(m, 50, 32, 1, 320, 0xC0));
}

TEST(CodeMapScreen, OpensOnTheGroupOfThePageWithTheFontsCodes) {
  MapRun t = run("key ^Q ^P\ndump map\nshot map\nkey PgDn\ndump next\nkey Esc\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("map"), "code-map"), "");
  const auto m = t.r.dump("map");
  expect_map(m, 0x8100, {4, 5, 6, 8, 15});
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(shows_text(m, kDash, 17 + 2 * c, 80, 0)) << c;
  EXPECT_TRUE(shows_text(m, kCircle, 17, 80 + 16 * 4, 0));
  EXPECT_TRUE(shows_text(m, kDash, 17 + 2 * 15, 80 + 16 * 7, 0));   // 817Fh
  EXPECT_TRUE(shows_text(m, kDash, 17 + 2 * 13, 80 + 16 * 15, 0));  // 81FDh
  const auto n = t.r.dump("next");
  expect_map(n, 0x8200, {});
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(shows_text(n, kDash, 17 + 2 * c, 80 + 16 * 4, 0));
  EXPECT_FALSE(t.traced("create"));
}

TEST(CodeMapScreen, CursorBlinksOnItsCell) {
  MapRun t =
      run("key ^Q ^P\nkey Down Down Down Down Right\nticks 8\nwait\ndump on\nticks 8\nwait\n"
          "dump off\nkey Esc\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(shows_text(t.r.dump("on"), kCircle, 19, 144, 8));
  EXPECT_TRUE(shows_text(t.r.dump("off"), kCircle, 19, 144, 0));
}

TEST(CodeMapScreen, EnterKeepsTheTogglesEscDropsThem) {
  MapRun t =
      run("key ^Q ^P\nkey Down Down Down Down Space Space\nkey Enter\n"
          "key ^Q ^P\ndump kept\nkey Esc\n"
          "key ^Q ^P\ndump dropped\nkey Esc\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const auto kept = t.r.dump("kept");
  EXPECT_TRUE(shows_text(kept, kDash, 17, 144, 0));
  EXPECT_TRUE(shows_text(kept, kDash, 19, 144, 0));
  EXPECT_TRUE(shows_text(kept, kCircle, 21, 144, 0));
  const auto dropped = t.r.dump("dropped");
  EXPECT_TRUE(shows_text(dropped, kCircle, 19, 144, 0));
  EXPECT_FALSE(t.traced("create"));
  EXPECT_EQ(read_file(t.r.dir / "K16.FNT"), t.font);
}

TEST(CodeMapScreen, ShiftEnterWritesTheNewFileAndDropsTheMarks) {
  // 8100h and 817Fh added, 8140h dropped.
  std::string to_817f = "key Down Down Down";
  for (int k = 0; k < 14; ++k) to_817f += " Right";
  MapRun t = run("key ^Q ^P\nkey Space Left Down Down Down Down Space\n" + to_817f +
                 " Space\nkey S-Enter\n"
                 "key ^Q ^P\ndump again\nkey Esc\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const FontxView got(read_file(t.new_file()));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8141, 0x81FC}}));
  const FontxView old(t.font);
  for (uint16_t c = 0x8141; c <= 0x81FC; ++c) {
    if (c == 0x817F) continue;
    EXPECT_EQ(got.glyph(c), old.glyph(c)) << std::hex << c;
  }
  EXPECT_EQ(got.data.substr(0, 17), t.font.substr(0, 17));
  EXPECT_EQ(read_file(t.r.dir / "K16.FNT"), t.font);
  // Reopened: built from the font again.
  EXPECT_TRUE(shows_text(t.r.dump("again"), kCircle, 17, 144, 0));
  EXPECT_TRUE(shows_text(t.r.dump("again"), kDash, 17, 80, 0));
}

TEST(CodeMapScreen, MoreThan255RunsShowANoticeUntilAKeyAndKeepTheMarks) {
  std::string toggles = "key";
  for (int i = 0; i < 128; ++i) toggles += " Space Right";
  std::string script = "key ^Q ^P\nkey PgDn\n";
  for (int group = 0; group < 3; ++group) script += toggles + "\nkey PgDn\n";
  script +=
      "key S-Enter\nwait\ndump notice\nkey x\nkey ^Q ^P\nkey PgDn\ndump kept\n"
      "key Esc\nkey Esc\nkey y\n";
  MapRun t = run(script);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_FALSE(t.traced("create"));
  EXPECT_FALSE(fs::exists(t.new_file()));
  const auto notice = t.r.dump("notice");
  // フォントを再構築できません
  EXPECT_TRUE(shows_text(notice,
                         "\x83t\x83H\x83\x93\x83g\x82\xF0\x8D\xC4\x8D\x5C\x92z\x82\xC5\x82\xAB"
                         "\x82\xDC\x82\xB9\x82\xF1",
                         18, 176, 0));
  // 何かキーを押してください.
  EXPECT_TRUE(shows_text(notice,
                         "\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD"
                         "\x82\xBE\x82\xB3\x82\xA2.",
                         18, 272, 0));
  EXPECT_TRUE(shows_text(notice, std::string(30, '\x06'), 15, 200, 0));
  const auto kept = t.r.dump("kept");
  EXPECT_TRUE(shows_text(kept, kCircle, 17, 80, 0));
  EXPECT_TRUE(shows_text(kept, kDash, 19, 80, 0));
}

// Jump screen.

TEST(JumpScreen, FieldAndTargets) {
  MapRun in;
  in.font = fontx2_double("K16", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81FC}, {0x889F, 0x88FC}});
  MapRun t =
      run("key F3\ndump field\nshot field\ntext 8180\nkey Enter\ndump moved\n"
          "key ^Q G\ntext j2121\nkey Enter\ndump jis\n"
          "key F3\ntext \xE4\xBA\x9C\nkey Enter\ndump typed\n"  // 亜
          "key F3\ntext 817F\nkey Enter\ndump between\n"
          "key F3\ntext 8150\nkey Esc\ndump cancelled\n"
          "key Esc\nkey y\n",
          in);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("field"), "jump-screen"), "");
  const auto field = t.r.dump("field");
  EXPECT_TRUE(shows_text(field, "\x94\xF2\x82\xD1\x90\xE6", 25, 176, 0));  // 飛び先
  EXPECT_TRUE(shows_text(field, " ", 25, 208, 1));  // the cursor on the first blank
  EXPECT_TRUE(rect_is(field, 26, 208, 5, 16, 0));
  EXPECT_TRUE(shows_text(t.r.dump("moved"), "8180", 62, 24, 0));
  EXPECT_TRUE(shows_text(t.r.dump("jis"), "8140", 62, 24, 0));
  EXPECT_TRUE(shows_text(t.r.dump("typed"), "889F", 62, 24, 0));
  EXPECT_TRUE(shows_text(t.r.dump("between"), "889F", 62, 24, 0));
  EXPECT_TRUE(shows_text(t.r.dump("cancelled"), "889F", 62, 24, 0));
}

TEST(JumpScreen, InsertModeOfTheNameFieldCarriesOverAndBlinks) {
  MapRun t =
      run("key F2\nkey Ins\nkey Esc\nkey F3\ndump off\nticks 8\nwait\ndump on\n"
          "key Esc\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(rect_is(t.r.dump("off"), 25, 208, 6, 16, 0));
  EXPECT_TRUE(shows_text(t.r.dump("on"), " ", 25, 208, 1));
}

}  // namespace
}  // namespace kdjtest
