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
      {"x\xE2\x80\x94y.fnt", {"x\xE2\x80\x95y.fnt"}, "x\xE2\x80\x94y.NEW"},  // — and ―
      {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE3\x80\x9C" "1.fnt",  // フォント〜1
       {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xEF\xBD\x9E" "1.fnt"},  // フォント～1
       "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88\xE3\x80\x9C" "1.NEW"},
      {"a\xE2\x88\x92\xE2\x80\x96\xC2\xA2\xC2\xA3\xC2\xAC\xE2\x80\xBE" "b.fnt",  // a−‖¢£¬‾b
       {"a\xEF\xBC\x8D\xE2\x88\xA5\xEF\xBF\xA0\xEF\xBF\xA1\xEF\xBF\xA2~b.fnt"},  // a－∥￠￡￢~b
       "a\xE2\x88\x92\xE2\x80\x96\xC2\xA2\xC2\xA3\xC2\xAC\xE2\x80\xBE" "b.NEW"},
      {"a\xC2\xA5" "b.fnt", {"a/b.fnt"}, "a\xC2\xA5" "b.NEW"},  // a¥b, not a/b
      {"caf\xC3\xA9.fnt", {}, "caf\xC3\xA9.NEW"},                // café
      {"\x82\xA0.fnt", {"\xE3\x81\x82.fnt"}, "\x82\xA0.NEW"},  // raw bytes, not あ
      {"caf\xC3\xA9/F.FNT", {}, "caf\xC3\xA9/F.NEW"},
      {"v1.0\xC5\x91/F.FNT", {}, "v1.0\xC5\x91/F.NEW"},  // v1.0ő/
  };
  const std::string font = fontx2_double("NAMES", 16, 16, {{0x8140, 0x817E}});
  // Set the first dot of 8140h and save it, then rebuild with one more code.
  const std::string script =
      "key Enter\nkey Space\nkey Esc\nkey C\nkey Enter\n"
      "key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n";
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

}  // namespace
}  // namespace kdjtest
