#include <gtest/gtest.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "browser/table_navigation.h"

namespace kdj {
namespace {

struct NavCase {
  const char* name;
  std::vector<uint16_t> sizes;
  TablePosition from;
  TableKey key;
  bool shift;
  TablePosition to;
  bool reload;
};

void PrintTo(const NavCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr int16_t kB = 32;  // bytes per glyph of a 16 x 16 font

// Offset of page k in a table of `sizes`.
int64_t at(const std::vector<uint16_t>& sizes, int k) {
  return std::accumulate(sizes.begin(), sizes.begin() + k, int64_t{0}) * kB;
}

const std::vector<uint16_t> kMixed = {100, 192, 3};

std::vector<NavCase> cases() {
  const auto& m = kMixed;
  return {
      {"UpIntoPage100FromColumn5", m, {1, 5, at(m, 1)}, TableKey::Up, false, {0, 85, 0}, true},
      {"UpIntoPage100FromColumn2", m, {1, 2, at(m, 1)}, TableKey::Up, false, {0, 98, 0}, true},
      {"ShiftUpOnTopRowChangesPage", m, {1, 2, at(m, 1)}, TableKey::Up, true, {0, 98, 0}, true},
      {"UpInsidePage", m, {1, 40, at(m, 1)}, TableKey::Up, false, {1, 24, at(m, 1)}, false},
      {"ShiftUpGoesToTopRow", m, {1, 170, at(m, 1)}, TableKey::Up, true, {1, 10, at(m, 1)}, false},
      {"UpOnFirstPageTopRow", m, {0, 7, 0}, TableKey::Up, false, {0, 7, 0}, false},
      {"UpIntoPageOf3", m, {2, 0, at(m, 2)}, TableKey::Up, false, {1, 176, at(m, 1)}, true},
      {"UpIntoPageOf3FromColumn1", {3, 16}, {1, 1, 3 * kB}, TableKey::Up, false, {0, 1, 0}, true},
      {"UpIntoPageOf3PastItsEnd", {3, 16}, {1, 5, 3 * kB}, TableKey::Up, false, {0, 0, 0}, true},
      {"DownIntoPageOf3FromColumn7",
       m,
       {1, 183, at(m, 1)},
       TableKey::Down,
       false,
       {2, 2, at(m, 2)},
       true},
      {"ShiftDownOnLastRowChangesPage",
       m,
       {1, 177, at(m, 1)},
       TableKey::Down,
       true,
       {2, 1, at(m, 2)},
       true},
      {"DownIntoNextPageSameColumn", m, {0, 90, 0}, TableKey::Down, false, {1, 10, at(m, 1)}, true},
      {"DownFromRowAboveShortLastRow", m, {0, 83, 0}, TableKey::Down, false, {0, 99, 0}, false},
      {"DownOnLastPageLastRow",
       m,
       {2, 1, at(m, 2)},
       TableKey::Down,
       false,
       {2, 1, at(m, 2)},
       false},
      {"ShiftDownColumn9OfPage100", m, {0, 9, 0}, TableKey::Down, true, {0, 89, 0}, false},
      {"ShiftDownColumn2OfPage100", m, {0, 2, 0}, TableKey::Down, true, {0, 98, 0}, false},
      {"ShiftDownInFullPage", m, {1, 4, at(m, 1)}, TableKey::Down, true, {1, 180, at(m, 1)}, false},
      {"LeftFromFirstIntoPreviousPage",
       m,
       {1, 0, at(m, 1)},
       TableKey::Left,
       false,
       {0, 99, 0},
       true},
      {"LeftOnFirstCharacter", m, {0, 0, 0}, TableKey::Left, false, {0, 0, 0}, false},
      {"ShiftLeftGoesToRowStart", m, {0, 45, 0}, TableKey::Left, true, {0, 32, 0}, false},
      {"ShiftLeftOnFirstOfRowStays",
       m,
       {1, 0, at(m, 1)},
       TableKey::Left,
       true,
       {1, 0, at(m, 1)},
       false},
      {"ShiftRightInLastRowOf4", m, {0, 97, 0}, TableKey::Right, true, {0, 99, 0}, false},
      {"ShiftRightInFullRow", m, {0, 17, 0}, TableKey::Right, true, {0, 31, 0}, false},
      {"ShiftRightOnLastCharacterStays", m, {0, 99, 0}, TableKey::Right, true, {0, 99, 0}, false},
      {"RightFromLastIntoNextPage", m, {0, 99, 0}, TableKey::Right, false, {1, 0, at(m, 1)}, true},
      {"RightOnFontsLastCharacter",
       m,
       {2, 2, at(m, 2)},
       TableKey::Right,
       false,
       {2, 2, at(m, 2)},
       false},
      {"PgUpOnFirstPageKeepsCursor", m, {0, 37, 0}, TableKey::PageUp, false, {0, 37, 0}, false},
      {"ShiftPgUpLikePgUp", m, {2, 2, at(m, 2)}, TableKey::PageUp, true, {1, 0, at(m, 1)}, true},
      {"PgDnToNextPage", m, {0, 37, 0}, TableKey::PageDown, false, {1, 0, at(m, 1)}, true},
      {"PgDnOnLastPage", m, {2, 1, at(m, 2)}, TableKey::PageDown, false, {2, 1, at(m, 2)}, false},
      {"HomeInsidePage", m, {1, 100, at(m, 1)}, TableKey::Home, false, {1, 0, at(m, 1)}, false},
      {"ShiftHomeFromLastPage", m, {2, 2, at(m, 2)}, TableKey::Home, true, {0, 0, 0}, true},
      {"ShiftHomeOnPage0RereadsIt", m, {0, 50, 0}, TableKey::Home, true, {0, 0, 0}, true},
      {"EndInsidePage", m, {0, 3, 0}, TableKey::End, false, {0, 99, 0}, false},
      {"ShiftEndFromFirstPage", m, {0, 3, 0}, TableKey::End, true, {2, 2, at(m, 2)}, true},
      {"ShiftEndOnLastPageOnlyMovesCursor",
       m,
       {2, 0, at(m, 2)},
       TableKey::End,
       true,
       {2, 2, at(m, 2)},
       false},
      {"OnePageOfOneCode", {1}, {0, 0, 0}, TableKey::Down, false, {0, 0, 0}, false},
      {"PagesOfOneCode", {1, 1, 1}, {1, 0, kB}, TableKey::Right, false, {2, 0, 2 * kB}, true},
      {"PagesOfOneCodeUp", {1, 1, 1}, {1, 0, kB}, TableKey::Up, false, {0, 0, 0}, true},
  };
}

class Navigation : public testing::TestWithParam<NavCase> {};

TEST_P(Navigation, Lands) {
  const NavCase& c = GetParam();
  TablePages pages{c.sizes, static_cast<int32_t>(c.sizes.size()), kB};
  TableMove m = navigate_table(pages, c.from, c.key, c.shift);
  EXPECT_EQ(m.to.page, c.to.page);
  EXPECT_EQ(m.to.index, c.to.index);
  EXPECT_EQ(m.to.offset, c.to.offset);
  EXPECT_EQ(m.reload, c.reload);
}

INSTANTIATE_TEST_SUITE_P(Table, Navigation, testing::ValuesIn(cases()),
                         [](const auto& c) { return std::string(c.param.name); });

// The offset is carried page by page and grows past 16 bits; it comes back to exactly the
// page's position when walking back.
TEST(NavigationOffset, WalksPastSixteenBitsAndBack) {
  std::vector<uint16_t> sizes(40, 192);
  TablePages pages{sizes, 40, 72};
  TablePosition pos;
  TableMove m = navigate_table(pages, pos, TableKey::End, true);
  EXPECT_EQ(m.to.page, 39);
  EXPECT_EQ(m.to.offset, int64_t{39} * 192 * 72);
  for (int k = 0; k < 39; ++k) m = navigate_table(pages, m.to, TableKey::PageUp, false);
  EXPECT_EQ(m.to.page, 0);
  EXPECT_EQ(m.to.offset, 0);
}

// Page sizes beyond a page's 192 codes (a damaged block table) and page numbers outside the
// table count as pages the table can show, so the cursor stays inside its 12 rows.
TEST(NavigationDamaged, CountsAreBounded) {
  std::vector<uint16_t> sizes = {0xFFFF, 0};
  TablePages pages{sizes, 2, 2};
  EXPECT_EQ(pages.count(0), 192);
  EXPECT_EQ(pages.count(1), 0);
  EXPECT_EQ(pages.count(2), 0);
  EXPECT_EQ(pages.count(-1), 0);
  TableMove m = navigate_table(pages, {0, 191, 0}, TableKey::Right, false);
  EXPECT_EQ(m.to.page, 1);
  EXPECT_EQ(m.to.index, 0);
  m = navigate_table(pages, m.to, TableKey::End, false);
  EXPECT_EQ(m.to.index, 0);
  std::vector<uint16_t> none;
  TablePages empty{none, 0, 2};
  for (TableKey k : {TableKey::Up, TableKey::Down, TableKey::Left, TableKey::Right,
                     TableKey::PageUp, TableKey::PageDown, TableKey::End}) {
    m = navigate_table(empty, {}, k, true);
    EXPECT_EQ(m.to.page, 0);
    EXPECT_EQ(m.to.index, 0);
    EXPECT_FALSE(m.reload);
  }
}

// The cell under a screen pixel, as the table draws its cells: 16 a row 3 byte columns apart
// from column 6 and rows 24 apart from row 48 up to 24 dots, at their real size above.
TEST(TableCellAt, FindsTheCellUnderAPixelAndNoneOutsideTheCells) {
  const struct {
    int16_t width, height;
    int x, y;
    int cell;
  } cases[] = {
      {16, 16, 48, 48, 0},
      {16, 16, 71, 71, 0},
      {16, 16, 72, 48, 1},
      {16, 16, 48 + 24 * 15 + 23, 48 + 24 * 2, 47},
      {16, 16, 47, 60, -1},
      {16, 16, 60, 47, -1},
      {16, 16, 48 + 24 * 16, 60, -1},
      {16, 16, 60, 48 + 24 * 12, -1},
      {32, 32, 48 + 32 * 11, 48 + 32 * 9, 119},
      {32, 32, 48 + 32 * 12, 60, -1},
      {64, 64, 48 + 64 * 5 + 63, 48 + 64 * 4 + 63, 29},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table_cell_at(table_layout(c.width, c.height), c.x, c.y), c.cell)
        << c.width << " x " << c.height << " at (" << c.x << ", " << c.y << ")";
  }
}

// The table's and the code map's keys: the cursor keys and the WordStar Ctrl letters stand for
// the same moves; the Ctrl letters with no move of their own, and the plain letters, stand
// for none.
TEST(TableKeys, CursorKeysAndTheirCtrlLetters) {
  struct Case {
    std::string key;
    std::optional<TableKey> stands_for;
  };
  const Case cases[] = {
      {std::string("\0\x48", 2), TableKey::Up},
      {"\x05", TableKey::Up},
      {std::string("\0\x50", 2), TableKey::Down},
      {"\x18", TableKey::Down},
      {std::string("\0\x4B", 2), TableKey::Left},
      {"\x13", TableKey::Left},
      {std::string("\0\x4D", 2), TableKey::Right},
      {"\x04", TableKey::Right},
      {std::string("\0\x49", 2), TableKey::PageUp},
      {"\x12", TableKey::PageUp},
      {std::string("\0\x51", 2), TableKey::PageDown},
      {"\x03", TableKey::PageDown},
      {std::string("\0\x47", 2), TableKey::Home},
      {std::string("\0\x4F", 2), TableKey::End},
      {"E", std::nullopt},
      {"e", std::nullopt},
      {"\x11", std::nullopt},
      {"\x10", std::nullopt},
      {"\x01", std::nullopt},
      {std::string("\0\x05", 2), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table_key(c.key), c.stands_for) << testing::PrintToString(c.key);
  }
}

}  // namespace
}  // namespace kdj
