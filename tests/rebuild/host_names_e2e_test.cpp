// Fonts whose host names have no exact Shift-JIS form, opened, edited and rebuilt through
// kdj-replay: the files written are the named font and the rebuilt file beside it, and no
// other file with a similar name.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

std::set<std::string> files_under(const fs::path& dir) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), dir).string());
  return files;
}

TEST(HostNamesEndToEnd, FontsOpenEditAndRebuildUnderTheirExactNames) {
  struct Case {
    std::string font;
    std::vector<std::string> twins;  // names the font's could be mistaken for
    std::string rebuilt;
  };
  const Case cases[] = {
      {"x—y.fnt", {"x―y.fnt"}, "x—y.NEW"},
      {"フォント〜1.fnt", {"フォント～1.fnt"}, "フォント〜1.NEW"},
      {"a−‖¢£¬‾b.fnt", {"a－∥￠￡￢~b.fnt"}, "a−‖¢£¬‾b.NEW"},
      {"a¥b.fnt", {"a/b.fnt"}, "a¥b.NEW"},
      {"café.fnt", {}, "café.NEW"},
      {"\x82\xA0.fnt", {"あ.fnt"}, "\x82\xA0.NEW"},  // raw bytes, not あ
      {"café/F.FNT", {}, "café/F.NEW"},
      {"v1.0ő/F.FNT", {}, "v1.0ő/F.NEW"},
  };

  const std::string font = fontx2_double("NAMES", 16, 16, {{0x8140, 0x817E}});
  // Set the first dot of 8140h and save it, then rebuild with one more code.
  const std::string script =
      "key Enter\nkey Space\nkey Esc\nkey C\nkey Enter\nkey ^Q ^P\nkey Space\nkey S-Enter\nkey "
      "Esc\nkey y\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path dir = temp_dir();
    for (const std::string& name : c.twins) {
      fs::create_directories((dir / name).parent_path());
      write_file(dir / name, font);
    }
    fs::create_directories((dir / c.font).parent_path());
    write_file(dir / c.font, font);
    ReplayResult r = run_replay(script, c.font, {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string edited = read_file(dir / c.font);
    EXPECT_EQ(edited.size(), font.size());
    EXPECT_TRUE(edited != font) << "the font was not edited";
    for (const std::string& name : c.twins)
      EXPECT_TRUE(read_file(dir / name) == font) << name << " was written";
    const FontxView rebuilt(read_file(dir / c.rebuilt));
    EXPECT_TRUE(rebuilt.valid);
    EXPECT_EQ(rebuilt.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8140, 0x817E}}));
    std::set<std::string> expected(c.twins.begin(), c.twins.end());
    expected.insert(c.font);
    expected.insert(c.rebuilt);
    EXPECT_EQ(files_under(dir), expected);
    fs::remove_all(dir);
  }
}

// The rebuilt file goes beside the font at the font's own name with its last extension
// replaced, and at no other file: not at the rebuild of a font whose name differs only after
// another dot, nor at a file whose name is the same characters as raw Shift-JIS bytes.
TEST(HostNamesEndToEnd, RebuiltFileGoesAtItsOwnNameOnly) {
  struct Case {
    std::string font;
    std::vector<std::string> others;  // files that stay as they are
    std::string rebuilt;
  };
  const Case cases[] = {
      {"font.v2.FNT", {"font.v1.FNT", "font.NEW", "font.v1.NEW"}, "font.v2.NEW"},
      {"font.v2.NEW", {"font.v2.NW1.old"}, "font.v2.NW1"},
      {"a.b.c.d", {"a.NEW", "a.b.NEW"}, "a.b.c.NEW"},
      {"font", {"font.v1"}, "font.NEW"},
      {"v1.0/font.x.fnt", {"v1.NEW", "v1.0/font.NEW"}, "v1.0/font.x.NEW"},
      {".font.fnt", {".NEW"}, ".font.NEW"},
      // 日本.fnt beside 日本.NEW as Shift-JIS bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC.fnt", {"\x93\xFA\x96\x7B.NEW"}, "\xE6\x97\xA5\xE6\x9C\xAC.NEW"},
  };
  const std::string font = fontx2_double("NAMES", 16, 16, {{0x8140, 0x817E}});
  const std::string other = "ANOTHER FILE";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path dir = temp_dir();
    std::set<std::string> expected = {c.font, c.rebuilt};
    for (const std::string& name : c.others) {
      fs::create_directories((dir / name).parent_path());
      write_file(dir / name, other);
      expected.insert(name);
    }
    fs::create_directories((dir / c.font).parent_path());
    write_file(dir / c.font, font);
    ReplayResult r =
        run_replay("key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n", c.font, {}, dir);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const FontxView rebuilt(read_file(dir / c.rebuilt));
    EXPECT_TRUE(rebuilt.valid);
    EXPECT_EQ(rebuilt.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8140, 0x817E}}));
    EXPECT_TRUE(read_file(dir / c.font) == font);
    for (const std::string& name : c.others)
      EXPECT_EQ(read_file(dir / name), other) << name << " was written";
    EXPECT_EQ(files_under(dir), expected);
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace kdjtest
