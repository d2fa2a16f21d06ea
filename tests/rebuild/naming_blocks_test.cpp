#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paths/dos_path.h"
#include "rebuild/rebuild.h"

namespace kdj {
namespace {

using Blocks = std::vector<std::pair<uint16_t, uint16_t>>;

std::vector<uint16_t> bitmap_of(const Blocks& runs) {
  std::vector<uint16_t> bitmap(4096, 0);
  for (auto [first, last] : runs)
    for (uint32_t c = first; c <= last; ++c)
      bitmap[c >> 4] |= static_cast<uint16_t>(1u << (c & 15));
  return bitmap;
}

TEST(DeriveBlocks, MaximalRunsInCodeOrder) {
  const Blocks runs = {
      {0x0000, 0x0000}, {0x8140, 0x817E}, {0x8180, 0x81FC}, {0x889F, 0x9FFC}, {0xFFF0, 0xFFFE}};
  EXPECT_EQ(derive_blocks(bitmap_of(runs)), runs);
}

TEST(DeriveBlocks, TouchingRunsMerge) {
  EXPECT_EQ(derive_blocks(bitmap_of({{0x8140, 0x817E}, {0x817F, 0x81FC}})),
            (Blocks{{0x8140, 0x81FC}}));
}

TEST(DeriveBlocks, RunOpenAtTheEndClosesAtFFFF) {
  EXPECT_EQ(derive_blocks(bitmap_of({{0xFF00, 0xFFFF}})), (Blocks{{0xFF00, 0xFFFF}}));
  EXPECT_EQ(derive_blocks(std::vector<uint16_t>(4096, 0xFFFF)), (Blocks{{0x0000, 0xFFFF}}));
}

TEST(DeriveBlocks, EmptyAndSingleBits) {
  EXPECT_TRUE(derive_blocks(std::vector<uint16_t>(4096, 0)).empty());
  std::vector<uint16_t> alternate(4096, 0);
  alternate[1] = 0x5555;  // codes 10h, 12h, ... 1Eh
  const Blocks got = derive_blocks(alternate);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got.front(), (std::pair<uint16_t, uint16_t>{0x10, 0x10}));
  EXPECT_EQ(got.back(), (std::pair<uint16_t, uint16_t>{0x1E, 0x1E}));
}

TEST(DeriveBlocks, RunsAcrossWholeWords) {
  EXPECT_EQ(derive_blocks(bitmap_of({{0x100F, 0x2010}})), (Blocks{{0x100F, 0x2010}}));
}

struct NameCase {
  std::string path;
  int offset;
  std::string rebuilt;
};

TEST(FileNames, OffsetAndRebuiltName) {
  const std::vector<NameCase> cases = {
      {"KANJI.FNT", 1, "KANJI.NEW"},
      {"KANJI.NEW", 1, "KANJI.NW1"},
      {"KANJI.new", 1, "KANJI.NW1"},
      {"KANJI.NW1", 1, "KANJI.NEW"},
      {"KANJI", 1, "KANJI.NEW"},
      {"A.B.C", 1, "A.NEW"},
      {"", 1, ".NEW"},
      {"C:\\FONTS\\K16.FNT", 10, "C:\\FONTS\\K16.NEW"},
      {"C:K16.FNT", 1, "C:K16.NEW"},
      {"..\\FONT", 4, "..\\FONT.NEW"},
      // A directory name with a dot does not give the file's extension.
      {"V1.2\\KANJI", 6, "V1.2\\KANJI.NEW"},
      // "/" separates too: the new file goes beside the old one.
      {"./fonts/k16.fnt", 9, "./fonts/k16.NEW"},
      {"a\\b/c.fnt", 5, "a\\b/c.NEW"},
      // 表 is 95h 5Ch: its trail byte is no backslash.
      {"\x95\x5C\\K.FNT", 4, "\x95\x5C\\K.NEW"},
      {"\x95\x5C.FNT", 1, "\x95\x5C.NEW"},
      {"\x95\x5C", 1, "\x95\x5C.NEW"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paths::file_name_offset(c.path), c.offset) << c.path;
    EXPECT_EQ(rebuilt_file_name(c.path), c.rebuilt) << c.path;
  }
}

}  // namespace
}  // namespace kdj
