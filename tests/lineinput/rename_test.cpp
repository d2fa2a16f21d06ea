#include "browser/rename.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemap/harness.h"
#include "startup/error_trap.h"

namespace kdj {
namespace {

using namespace kdjtest;

struct RenameFixture {
  std::filesystem::path dir = temp_dir();
  std::filesystem::path path = dir / "K16.FNT";
  std::string before = fontx2_double("MINCHO16", 16, 16, {{0x8140, 0x817E}});
  Harness h;
  explicit RenameFixture(pc::PcConfig config = {}) : h(std::move(config)) {
    h.open_font(path, before);
    install_error_trap(h.p);
  }
  std::vector<std::string> writes() const {
    std::vector<std::string> w;
    for (const auto& l : h.trace)
      if (l.rfind("write ", 0) == 0) w.push_back(l);
    return w;
  }
};

TEST(Rename, ChangedNameRewritesOnlyTheNameBytes) {
  RenameFixture f;
  f.h.keys({"N", "E", "W", "\r"});
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, "NEWCHO16");
  const std::string after = read_file(f.path);
  std::string expected = f.before;
  expected.replace(6, 8, "NEWCHO16");
  EXPECT_EQ(after, expected);
  ASSERT_EQ(f.writes().size(), 1u);
  EXPECT_EQ(f.writes()[0], "write " + f.path.string() + " 0 17");
}

TEST(Rename, EnterWithoutChangeWritesNothing) {
  RenameFixture f;
  f.h.keys({key::right, key::right, "\r"});
  rename_font(f.h.p);
  EXPECT_TRUE(f.writes().empty());
  EXPECT_EQ(read_file(f.path), f.before);
}

TEST(Rename, RetypingTheSameNameWritesNothing) {
  RenameFixture f;
  f.h.keys({"M", "I", "\r"});
  rename_font(f.h.p);
  EXPECT_TRUE(f.writes().empty());
}

TEST(Rename, EscWritesNothingWhateverWasTyped) {
  RenameFixture f;
  f.h.keys({"X", "Y", "\x1b"});
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, "MINCHO16");
  EXPECT_TRUE(f.writes().empty());
  EXPECT_EQ(read_file(f.path), f.before);
}

TEST(Rename, BlankFirstKeepsTheFieldOpen) {
  RenameFixture f;
  // " INCHO16" cannot be stored; the field reopens on its first character.
  f.h.keys({" ", "\r", "\r", "Q", "\r"});
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, "QINCHO16");
  EXPECT_EQ(f.writes().size(), 1u);
  EXPECT_EQ(read_file(f.path).substr(6, 8), "QINCHO16");
}

TEST(Rename, BlankFirstThenEscLeavesTheName) {
  RenameFixture f;
  f.h.keys({" ", "\r", "\x1b"});
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, "MINCHO16");
  EXPECT_TRUE(f.writes().empty());
}

TEST(Rename, FourDoubleByteCharactersFillTheName) {
  RenameFixture f;
  const Bytes name = "\x96\xBE\x92\xA9\x88\x9F\x88\x9F";  // 明朝亜亜
  f.h.keys({"\x96\xBE", "\x92\xA9", "\x88\x9F", "\x88\x9F", "\r"});
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, name);
  EXPECT_EQ(read_file(f.path).substr(6, 8), name);
}

TEST(Rename, DoubleByteOverTheLastPositionLeavesABlank) {
  RenameFixture f;
  std::vector<Bytes> keys(7, key::right);
  keys.insert(keys.end(), {"\x88\x9F", "\r"});
  f.h.keys(keys);
  rename_font(f.h.p);
  EXPECT_EQ(f.h.p.font.font_name, "MINCHO1 ");
  EXPECT_EQ(read_file(f.path).substr(6, 8), "MINCHO1 ");
}

TEST(Rename, RefusedWriteEndsTheProgram) {
  pc::PcConfig config;
  config.dos.fail_writes = pc::kPermissionDenied;
  RenameFixture f(config);
  f.h.keys({"X", "\r"});
  EXPECT_THROW(rename_font(f.h.p), ProgramEnd);
  EXPECT_EQ(read_file(f.path), f.before);
}

}  // namespace
}  // namespace kdj
