// The rebuilt file through kdj-replay, with something already at its name: a link, a hard
// link to the font, a FIFO. The new file takes the name's place; nothing behind it is
// written, and the rebuild never waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

// 24 x 24 glyphs, more of them than a pipe holds (64 KiB), so that a FIFO would block.
const CodeBlocks kBlocks = {{0x8140, 0x817E}, {0x8180, 0x86FC}};
// The code map, 8100h marked, Shift+Enter; then the table is left.
const char kRebuild[] = "key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n";

struct Planted {
  const char* name;
  std::function<void(const fs::path& dir)> plant;
  std::vector<std::string> names_after;  // besides K24.FNT and K24.NEW
};

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(RebuiltFile, TakesThePlaceOfWhatIsAtItsName) {
  const std::vector<Planted> cases = {
      {"a link to another file",
       [](const fs::path& d) {
         write_file(d / "victim.txt", "VICTIM");
         fs::create_symlink("victim.txt", d / "K24.NEW");
       },
       {"victim.txt"}},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         fs::create_symlink("elsewhere/made.txt", d / "K24.NEW");
       },
       {"elsewhere"}},
      {"a hard link to the font",
       [](const fs::path& d) { fs::create_hard_link(d / "K24.FNT", d / "K24.NEW"); },
       {}},
      {"a link to the font",
       [](const fs::path& d) { fs::create_symlink("K24.FNT", d / "K24.NEW"); },
       {}},
      {"a FIFO",
       [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "K24.NEW").c_str(), 0644), 0); },
       {}},
  };
  const std::string font = fontx2_double("K24", 24, 24, kBlocks);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = temp_dir();
    write_file(dir / "K24.FNT", font);
    c.plant(dir);
    const ReplayResult r = run_replay(kRebuild, "K24.FNT", {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(read_file(dir / "K24.FNT"), font);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "K24.NEW")));
    const FontxView got(read_file(dir / "K24.NEW"));
    ASSERT_TRUE(got.valid);
    EXPECT_EQ(got.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8140, 0x817E}, {0x8180, 0x86FC}}));
    const FontxView old(font);
    for (uint16_t code : old.codes()) {
      ASSERT_EQ(got.glyph(code), old.glyph(code)) << std::hex << code;
    }
    if (fs::exists(dir / "victim.txt")) {
      EXPECT_EQ(read_file(dir / "victim.txt"), "VICTIM");
    }
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "made.txt"));
    std::vector<std::string> expected = c.names_after;
    expected.insert(expected.end(), {"K24.FNT", "K24.NEW"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir), expected);
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kdjtest
