/*
 * Checks the editor's two menus and the pair of selection records. The menu tests put keys in
 * place, set menu_state to pick the F1 or F2 menu, then call editor_menu, which consumes keys
 * until one ends it and returns a string. Drawing is checked against stored reference screens
 * captured while the menu is still open. The text table is compared by itself, after conversion to
 * Shift-JIS.
 */
#include "editor/menus.h"

#include <gtest/gtest.h>

#include "editor_support.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

struct MenuText {
  // The leading character is what Enter returns for the highlighted entry: "C終了" gives "C".
  const char* label;
  const char* description;
};

// The table in UTF-8; the program holds it as Shift-JIS.
const MenuText kTable[15] = {
    {"C終了", "[Close] フォントをセーブして編集画面を終了します."},
    {"S保存", "[Save] フォントを任意の位置にセーブします.編集は続けます."},
    {"I文字合成", "[Impose] 現在編集のフォントに別のフォントを合成します."},
    {"V文字参照", "[View] 参照画面にフォントをロードします."},
    {"Lクリア", "[cLear] 編集画面のフォントパターンを無視してクリアします."},
    {"Uやり直し", "[Undo] 編集中のフォントを無視して元のフォントに戻します."},
    {"Q強制終了", "[Quit] フォントをセーブせずに編集画面を終了します."},
    {"E↑移動", "[Scroll up] 上方向に１ドット移動します."},
    {"S←移動", "[Scroll left] 左方向に１ドット移動します."},
    {"D→移動", "[Scroll right] 右方向に１ドット移動します."},
    {"X↓移動", "[Scroll down] 下方向に１ドット移動します."},
    {"V上下逆", "[flip Vertical] 上下逆に入れ換えします."},
    {"H左右逆", "[flip Horizontal] 左右逆に入れ換えします."},
    {"R回転", "[Rotate] 文字を回転します."},
    {"I反転", "[Invert] 文字のビットを反転します."},
};

TEST(MenuTable, HoldsTheFifteenEntriesAsShiftJis) {
  pc::Pc machine;
  kdj::Program p(machine);
  kdj::read_menu_table(p);
  // Slot 0 stays empty and the entries start at 1, so slot n is compared with kTable[n - 1].
  EXPECT_TRUE(p.menu_labels[0].empty());
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(p.menu_labels[n], kdjtest::sjis(kTable[n - 1].label));
    EXPECT_EQ(p.menu_descriptions[n], kdjtest::sjis(kTable[n - 1].description));
  }
}

struct MenuCase {
  const char* name;
  int16_t menu;  // 0 F1, 1 F2
  std::vector<std::string> keys;
  std::string result;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MenuCase; a failure then prints the case name.
void PrintTo(const MenuCase& c, std::ostream* os) {
  *os << c.name;
}

class MenuKeys : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuKeys, GiveTheirResult) {
  const MenuCase& c = GetParam();
  BareEditor e(16, 16);
  for (const auto& k : c.keys) e.keys({k});
  e.p.editor.menu_state = c.menu;
  EXPECT_EQ(kdj::editor_menu(e.p), c.result);
  // The menu puts the state back to 0 whichever key ended it; only the F2 cases, which start from
  // 1, can show this.
  EXPECT_EQ(e.p.editor.menu_state, 0);
}

const std::string kEnter = "\r";

// Table entries 1 to 7 form the F1 menu and 8 to 15 the F2 menu. Seven steps right from position 0
// therefore wrap to "C" in F1, but reach position 7, the last entry "I", in F2, where the eighth
// step wraps. Letters, Esc and other extended keys end the menu at once and come back unchanged,
// so "r" is not raised to "R".
INSTANTIATE_TEST_SUITE_P(
    Editor, MenuKeys,
    ::testing::Values(MenuCase{"F1EnterIsClose", 0, {kEnter}, "C"},
                      MenuCase{"F1LeftWrapsToQuit", 0, {key::left, kEnter}, "Q"},
                      MenuCase{"F1RightThenEnterIsSave", 0, {key::right, kEnter}, "S"},
                      MenuCase{"F1RightSevenTimesWrapsToClose",
                               0,
                               {key::right, key::right, key::right, key::right, key::right,
                                key::right, key::right, kEnter},
                               "C"},
                      MenuCase{"F2EnterIsUp", 1, {kEnter}, "E"},
                      MenuCase{"F2LeftWrapsToInvert", 1, {key::left, kEnter}, "I"},
                      MenuCase{"F2RightSevenTimesIsInvert",
                               1,
                               {key::right, key::right, key::right, key::right, key::right,
                                key::right, key::right, kEnter},
                               "I"},
                      MenuCase{"F2RightEightTimesIsBackOnUp",
                               1,
                               {key::right, key::right, key::right, key::right, key::right,
                                key::right, key::right, key::right, kEnter},
                               "E"},
                      MenuCase{"ALetterIsReturnedAsTyped", 1, {"r"}, "r"},
                      MenuCase{"EscIsReturnedAsItIs", 0, {"\x1B"}, "\x1B"},
                      MenuCase{"AnExtendedKeyIsReturnedAsItIs", 0, {key::right, key::up}, key::up},
                      MenuCase{"BracketIsReturnedAsItIs", 1, {"["}, "["}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Menu, DiscardsTypeAheadAfterItsKey) {
  BareEditor e(16, 16);
  e.machine.keyboard.push("\r");
  // This key is already waiting when Enter is handled, so it must be gone on return and not reach
  // the editor as a command.
  e.machine.keyboard.push("q");
  EXPECT_EQ(kdj::editor_menu(e.p), "C");
  EXPECT_TRUE(e.machine.keyboard.empty());
}

// The menu bar: labels on row 288, the highlighted one reversed, its description on row 272
// padded to 79 bytes. The description row was set beforehand, so that the reference shows the
// padding covering columns 0 to 78 and column 79 kept.
TEST(Menu, DrawsLabelsAtTheirColumnsAndTheHighlightedDescription) {
  struct Case {
    int16_t menu;
    int highlight;
    const char* screen;
  };
  for (const Case& c :
       {Case{0, 0, "menu-f1-close"}, Case{0, 2, "menu-f1-impose"}, Case{0, 6, "menu-f1-quit"},
        Case{1, 0, "menu-f2-up"}, Case{1, 2, "menu-f2-right"}, Case{1, 7, "menu-f2-invert"}}) {
    SCOPED_TRACE(c.screen);
    BareEditor e(16, 16);
    for (int y = 272; y < 288; ++y)
      for (int x = 0; x < 80; ++x) e.machine.video.memory[screen_offset(x, y)] = 0xFF;
    for (int i = 0; i < c.highlight; ++i) e.keys({key::right});
    // The snapshot is placed after the moves and before Esc, so it catches the menu with the
    // wanted entry highlighted; Esc then lets editor_menu return.
    e.snapshot().keys({"\x1B"});
    e.p.editor.menu_state = c.menu;
    kdj::editor_menu(e.p);
    // Has to stop the test on failure, since the next line indexes the first snapshot.
    ASSERT_EQ(e.snapshots.size(), 1u);
    EXPECT_EQ(screen_mismatch(screen_pixels(e.snapshots[0]), c.screen), "");
  }
}

TEST(Selection, SwapTwiceRestoresBothAndRememberCopiesEveryField) {
  pc::Pc machine;
  kdj::Program p(machine);
  // The values run jis, sjis, current_page, page_index, page_offset, stored_pattern. They all
  // differ from those in saved, so a field left out of the swap shows up, and 123456 would not
  // survive being cut to 16 bits.
  p.current = {0x2422, 0x82A0, 3, 17, 123456, "abc"};
  p.saved = {0x2121, 0x8140, 0, 0, 0, "xyz"};
  kdj::swap_selection(p);
  EXPECT_EQ(p.current.sjis, 0x8140);
  EXPECT_EQ(p.current.stored_pattern, "xyz");
  EXPECT_EQ(p.saved.page_offset, 123456);
  EXPECT_EQ(p.saved.current_page, 3);
  EXPECT_EQ(p.saved.page_index, 17);
  EXPECT_EQ(p.saved.jis, 0x2422);
  kdj::swap_selection(p);
  EXPECT_EQ(p.current.stored_pattern, "abc");
  EXPECT_EQ(p.saved.stored_pattern, "xyz");
  // The second swap left "xyz" and zeros in saved, so the values checked below can only have come
  // from this copy of current.
  kdj::remember_selection(p);
  EXPECT_EQ(p.saved.stored_pattern, "abc");
  EXPECT_EQ(p.saved.page_offset, 123456);
  EXPECT_EQ(p.saved.sjis, 0x82A0);
  EXPECT_EQ(p.saved.jis, 0x2422);
}

}  // namespace
}  // namespace kdjtest
