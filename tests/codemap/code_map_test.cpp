#include "browser/code_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemap/harness.h"

namespace kdj {
namespace {

using namespace kdjtest;

bool marked(Program& p, uint16_t code) {
  return (p.browser.code_bitmap.at(code >> 4) >> (code & 15) & 1) != 0;
}

// A font of 16 x 16 glyphs; the table's cursor on page `page`.
struct MapFixture {
  std::filesystem::path dir = temp_dir();
  std::filesystem::path path = dir / "K16.FNT";
  Harness h;
  explicit MapFixture(const CodeBlocks& blocks = {{0x8140, 0x817E}, {0x8180, 0x81FC}},
                      int32_t page = 0) {
    h.open_font(path, fontx2_double("K16", 16, 16, blocks));
    h.p.current.current_page = page;
  }
  // Runs the map on `keys`; returns the codes whose marks differ from the font's.
  std::vector<uint16_t> run(const std::vector<Bytes>& keys, uint8_t shift_of_last = 0) {
    std::vector<Bytes> body(keys.begin(), keys.end() - 1);
    h.keys(body);
    h.keys({keys.back()}, shift_of_last);
    run_code_map(h.p);
    std::vector<uint16_t> font_marks = h.p.browser.code_bitmap;
    Program probe(h.machine);
    probe.font = h.p.font;
    build_code_bitmap(probe);
    std::vector<uint16_t> differ;
    for (uint32_t c = 0; c < 0x10000; ++c)
      if (marked(h.p, static_cast<uint16_t>(c)) != marked(probe, static_cast<uint16_t>(c)))
        differ.push_back(static_cast<uint16_t>(c));
    return differ;
  }
};

TEST(CodeBitmap, HoldsEveryCodeOfEveryBlock) {
  MapFixture f({{0x8140, 0x817E}, {0x889F, 0x8A10}, {0x0000, 0x0001}, {0xFFFE, 0xFFFF}});
  build_code_bitmap(f.h.p);
  EXPECT_EQ(f.h.p.browser.code_bitmap.size(), 4096u);
  for (uint16_t c : {0x8140, 0x817E, 0x889F, 0x8960, 0x8A10, 0x0000, 0x0001, 0xFFFE, 0xFFFF})
    EXPECT_TRUE(marked(f.h.p, c)) << std::hex << c;
  for (uint16_t c : {0x813F, 0x817F, 0x889E, 0x8A11, 0x0002, 0xFFFD})
    EXPECT_FALSE(marked(f.h.p, c)) << std::hex << c;
  EXPECT_EQ(map_cell_text(f.h.p, 0x8140), "\x81\x9B");  // ○
  EXPECT_EQ(map_cell_text(f.h.p, 0x8100), "\x81\x7C");  // －
}

struct MoveCase {
  const char* name;
  std::vector<Bytes> keys;  // ending in Space; the map is then left with Enter
  std::vector<uint16_t> toggled;
};

TEST(CodeMap, CursorMovesAndSpaceToggles) {
  const Bytes ctrl_e = "\x05", ctrl_x = "\x18", ctrl_s = "\x13", ctrl_d = "\x04";
  const Bytes ctrl_r = "\x12", ctrl_c = "\x03";
  std::vector<Bytes> to_last(15, key::down);
  to_last.insert(to_last.end(), 15, key::right);
  std::vector<Bytes> last_then_left = to_last;
  last_then_left.insert(last_then_left.end(), {" ", key::left, " "});
  to_last.insert(to_last.end(), {" ", key::up, " "});
  const std::vector<MoveCase> cases = {
      {"OpensOnTheGroupOfThePage", {" "}, {0x8100}},
      {"Row4BeginsWith8140", {key::down, key::down, key::down, key::down, " "}, {0x8140}},
      {"CtrlKeysMoveToo", {ctrl_x, ctrl_x, ctrl_d, ctrl_e, ctrl_d, ctrl_s, " "}, {0x8111}},
      {"LeftOnFirstCellStays", {key::left, key::up, " "}, {0x8100}},
      {"LeftWrapsToPreviousRow", {key::down, key::left, " "}, {0x810F}},
      {"RightWrapsToNextRow", std::vector<Bytes>(16, key::right), {}},
      {"SpaceMovesOn", {" ", " ", " "}, {0x8100, 0x8101, 0x8102}},
      {"SpaceOnLastCellStays", to_last, {0x81EF, 0x81FF}},
      {"SpaceOnLastCellThenLeft", last_then_left, {0x81FE, 0x81FF}},
      {"DownStopsOnRow15", std::vector<Bytes>(20, key::down), {}},
      {"PgDnGoesToNextGroupAndHome", {key::down, key::right, key::pg_dn, " "}, {0x8200}},
      {"CtrlCAndCtrlRPage", {ctrl_c, ctrl_c, ctrl_r, " "}, {0x8200}},
      {"PgUpThenSpace", {key::pg_up, " "}, {0x8000}},
      {"OtherKeysDoNothing", {"a", key::home, "\t", key::f1, " "}, {0x8100}},
  };
  for (const auto& c : cases) {
    MapFixture f;
    std::vector<Bytes> keys = c.keys;
    if (c.toggled.empty()) keys.push_back(" ");
    keys.push_back("\r");
    std::vector<uint16_t> got = f.run(keys);
    if (c.toggled.empty()) {
      ASSERT_EQ(got.size(), 1u) << c.name;
      EXPECT_NE(got[0], 0x8100) << c.name;
      continue;
    }
    EXPECT_EQ(got, c.toggled) << c.name;
    EXPECT_TRUE(f.h.p.browser.bitmap_changed) << c.name;
  }
}

TEST(CodeMap, WrapAndStopLandings) {
  MapFixture right;
  std::vector<Bytes> keys(16, key::right);
  keys.insert(keys.end(), {" ", "\r"});
  EXPECT_EQ(right.run(keys), (std::vector<uint16_t>{0x8110}));

  MapFixture down;
  std::vector<Bytes> k2(20, key::down);
  k2.insert(k2.end(), {" ", "\r"});
  EXPECT_EQ(down.run(k2), (std::vector<uint16_t>{0x81F0}));
}

TEST(CodeMap, PageKeysStopAtTheEnds) {
  MapFixture low({{0x0040, 0x0050}});
  EXPECT_EQ(low.run({key::down, key::pg_up, " ", "\r"}), (std::vector<uint16_t>{0x0000}));
  MapFixture high({{0xFF40, 0xFF50}});
  EXPECT_EQ(high.run({key::down, key::pg_dn, " ", "\r"}), (std::vector<uint16_t>{0xFF00}));
}

TEST(CodeMap, OpensOnTheGroupOfTheCurrentPage) {
  MapFixture f({{0x8140, 0x817E}, {0x889F, 0x8A10}}, 2);  // page 2 starts at 895Fh
  EXPECT_EQ(f.run({" ", "\r"}), (std::vector<uint16_t>{0x8900}));
}

TEST(CodeMap, EnterKeepsTheEditsForTheNextOpening) {
  MapFixture f;
  f.run({key::down, key::down, key::down, key::down, " ", "\r"});
  EXPECT_FALSE(marked(f.h.p, 0x8140));
  EXPECT_TRUE(f.h.p.browser.bitmap_built);
  EXPECT_TRUE(f.h.p.browser.bitmap_changed);
  // Reopened: not built again, the toggle is still there.
  f.h.keys({"\r"});
  run_code_map(f.h.p);
  EXPECT_FALSE(marked(f.h.p, 0x8140));
  EXPECT_TRUE(f.h.p.browser.bitmap_changed);
  EXPECT_FALSE(std::filesystem::exists(f.dir / "K16.NEW"));
}

TEST(CodeMap, EscDropsTheEdits) {
  MapFixture f;
  f.run({" ", "\x1b"});
  EXPECT_FALSE(f.h.p.browser.bitmap_built);
  EXPECT_FALSE(f.h.p.browser.bitmap_changed);
  f.h.keys({"\r"});
  run_code_map(f.h.p);
  EXPECT_FALSE(marked(f.h.p, 0x8100));
  EXPECT_TRUE(f.h.p.browser.bitmap_built);
  EXPECT_FALSE(f.h.p.browser.bitmap_changed);
}

TEST(CodeMap, BuiltBitmapIsReused) {
  MapFixture f;
  f.h.p.browser.code_bitmap.assign(4096, 0);
  f.h.p.browser.code_bitmap[0x8100 >> 4] = 0x0001;
  f.h.p.browser.bitmap_built = true;
  f.h.keys({"\r"});
  run_code_map(f.h.p);
  EXPECT_TRUE(marked(f.h.p, 0x8100));
  EXPECT_FALSE(marked(f.h.p, 0x8140));
}

TEST(CodeMap, ToggledTwiceStillCountsAsChangedAndShiftEnterWrites) {
  MapFixture f;
  EXPECT_TRUE(f.run({" ", key::left, " ", "\r"}, pc::kLeftShift).empty());
  const FontxView got(read_file(f.dir / "K16.NEW"));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x817E}, {0x8180, 0x81FC}}));
  EXPECT_FALSE(f.h.p.browser.bitmap_built);
  EXPECT_FALSE(f.h.p.browser.bitmap_changed);
}

TEST(CodeMap, LeavingUnchangedWritesNothing) {
  MapFixture f;
  f.run({key::down, "\r"}, pc::kLeftShift);
  EXPECT_FALSE(std::filesystem::exists(f.dir / "K16.NEW"));
  EXPECT_TRUE(f.h.p.browser.bitmap_built);
}

// Jump screen.

struct JumpCase {
  const char* name;
  std::vector<Bytes> keys;
  bool found;
  int32_t page;
  int16_t index;
};

TEST(JumpScreen, Targets) {
  // Pages: 0 8140-817E, 1 8180-81FC, 2 889F-895E, 3 895F-8A10.
  const CodeBlocks blocks = {{0x8140, 0x817E}, {0x8180, 0x81FC}, {0x889F, 0x8A10}};
  const std::vector<int32_t> sizes = {63, 125, 192, 178};
  const std::vector<JumpCase> cases = {
      {"Sjis", {"8", "1", "4", "0", "\r"}, true, 0, 0},
      {"Jis", {"J", "2", "1", "2", "1", "\r"}, true, 0, 0},
      {"LowerCaseJis", {"j", "2", "1", "2", "1", "\r"}, true, 0, 0},
      {"LowerCaseHex", {"8", "1", "f", "c", "\r"}, true, 1, 0x7C},
      {"TypedCharacter", {"\x88\x9F", "\r"}, true, 2, 0},
      {"SecondPageOfABlock", {"8", "9", "6", "0", "\r"}, true, 3, 1},
      {"OnlyFourCharacters", {"8", "1", "4", "0", "1", "\r"}, true, 0, 0},
      {"BlankEndsTheNumber", {"8", "1", " ", "4", "0", "\r"}, false, 1, 5},
      {"NotHex", {"Z", "Z", "Z", "Z", "\r"}, false, 1, 5},
      {"BetweenBlocks", {"8", "1", "7", "F", "\r"}, false, 1, 5},
      {"BlankFirstReopens", {"\r", key::del, "8", "1", "8", "1", "\r"}, true, 1, 1},
      {"LeadingBlankReopens", {" ", "8", "\r", key::del, "8", "1", "8", "1", "\r"}, true, 1, 1},
  };
  for (const auto& c : cases) {
    MapFixture f(blocks, 1);
    f.h.p.current.page_index = 5;
    f.h.p.current.page_offset = 63 * 32;
    f.h.keys(c.keys);
    bool cancelled = true;
    run_jump_screen(f.h.p, cancelled);
    EXPECT_FALSE(cancelled) << c.name;
    EXPECT_TRUE(f.h.pending.empty() && f.h.machine.keyboard.empty()) << c.name;
    EXPECT_EQ(f.h.p.current.current_page, c.page) << c.name;
    EXPECT_EQ(f.h.p.current.page_index, c.index) << c.name;
    int64_t offset = 0;
    for (int32_t k = 0; k < c.page; ++k) offset += sizes[k] * 32;
    EXPECT_EQ(f.h.p.current.page_offset, offset) << c.name;
  }
}

TEST(JumpScreen, EscCancelsWhateverWasTyped) {
  MapFixture f;
  f.h.p.current.page_index = 3;
  f.h.keys({"8", "1", "8", "0", "\x1b"});
  bool cancelled = false;
  run_jump_screen(f.h.p, cancelled);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(f.h.p.current.current_page, 0);
  EXPECT_EQ(f.h.p.current.page_index, 3);
}

TEST(JumpScreen, ZeroIsACodeOfAFontThatHoldsIt) {
  MapFixture f({{0x0000, 0x0010}, {0x8140, 0x817E}}, 1);
  f.h.keys({"Z", "\r"});
  bool cancelled = true;
  run_jump_screen(f.h.p, cancelled);
  EXPECT_EQ(f.h.p.current.current_page, 0);
  EXPECT_EQ(f.h.p.current.page_index, 0);
}

}  // namespace
}  // namespace kdj

namespace kdj {
namespace {

const std::string kPleaseWait =  // しばらくお待ちください
    "\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2";

TEST(CodeMap, PleaseWaitOnlyWhileTheBitmapIsBuilt) {
  MapFixture f;
  f.h.record_text();
  f.h.keys({" ", "\r"});
  run_code_map(f.h.p);
  const size_t notice = f.h.drawn.find(kPleaseWait);
  ASSERT_NE(notice, std::string::npos);
  EXPECT_LT(notice, f.h.drawn.find("0 1 2 3 4 5 6 7 8 9 A B C D E F"));
  EXPECT_NE(f.h.drawn.find("8100"), std::string::npos);
  EXPECT_NE(f.h.drawn.find("81F0"), std::string::npos);

  f.h.drawn.clear();
  f.h.keys({"\r"});
  run_code_map(f.h.p);  // kept with Enter: shown as left
  EXPECT_EQ(f.h.drawn.find(kPleaseWait), std::string::npos);
  EXPECT_NE(f.h.drawn.find("0 1 2 3 4 5 6 7 8 9 A B C D E F"), std::string::npos);

  f.h.drawn.clear();
  f.h.keys({"\x1b"});
  run_code_map(f.h.p);
  f.h.keys({"\r"});
  run_code_map(f.h.p);  // dropped with Esc: built again
  EXPECT_NE(f.h.drawn.find(kPleaseWait), std::string::npos);
}

}  // namespace
}  // namespace kdj
