// The font name change driven through kdj-replay: its box, the header write and no write
// without a change.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/test_rig.h"
#include "host/exit_status.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

struct RenameRun {
  std::string font = fontx2_double("MINCHO16", 16, 16, {{0x8140, 0x817E}});
  ReplayResult r;
  std::string after() const { return read_file(r.dir / "K16.FNT"); }
  std::vector<std::string> writes() const {
    std::vector<std::string> w;
    for (const auto& l : r.trace_lines())
      if (l.rfind("write ", 0) == 0) w.push_back(l);
    return w;
  }
};

RenameRun run(const std::string& script) {
  RenameRun t;
  const fs::path dir = temp_dir();
  write_file(dir / "K16.FNT", t.font);
  t.r = run_replay(script, "K16.FNT", {}, dir, {screen_fonts_variable()});
  return t;
}

TEST(RenameEndToEnd, BoxAndHeaderWrite) {
  RenameRun t = run("key F2\ndump box\nshot box\ntext GOTHIC\nkey Enter\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("box"), "rename-box"), "");
  const auto box = t.r.dump("box");
  // フォント名を変更します
  EXPECT_TRUE(shows_text(
      box, "\x83t\x83H\x83\x93\x83g\x96\xBC\x82\xF0\x95\xCF\x8DX\x82\xB5\x82\xDC\x82\xB7", 21, 176,
      0));
  EXPECT_TRUE(shows_text(box, "[ Esc ] : \x8E\xE6\x8F\xC1\x82\xB5", 25, 240, 0));
  EXPECT_TRUE(shows_text(box, "M", 29, 208, 1));
  EXPECT_TRUE(shows_text(box, "INCHO16", 30, 208, 0));
  std::string expected = t.font;
  expected.replace(6, 8, "GOTHIC16");
  EXPECT_EQ(t.after(), expected);
  EXPECT_EQ(t.writes(), (std::vector<std::string>{"write K16.FNT 0 17"}));
}

TEST(RenameEndToEnd, CtrlQNAndEnterWithoutChangeWritesNothing) {
  RenameRun t = run("key ^Q N\nkey Right Right\nkey Enter\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(t.writes().empty());
  EXPECT_EQ(t.after(), t.font);
}

TEST(RenameEndToEnd, RefusedWriteEndsTheProgram) {
  RenameRun t;
  const fs::path dir = temp_dir();
  write_file(dir / "K16.FNT", t.font);
  t.r = run_replay("key F2\ntext X\nkey Enter\nkey Esc\nkey y\n", "K16.FNT", {"--fail", "70"}, dir);
  EXPECT_EQ(t.r.exit_code, host::kExitRunFailure) << t.r.err;
  EXPECT_EQ(t.after(), t.font);
  EXPECT_EQ(t.writes(), (std::vector<std::string>{"write K16.FNT 0 17"}));  // tried, refused
  const auto lines = t.r.trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
}

}  // namespace
}  // namespace kdjtest
