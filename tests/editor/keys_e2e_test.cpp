// The editing loop end to end: the pen with the Shift keys and the mouse, the mouse
// accumulators, the key table, the control-character operations and the two menus.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace kdjtest {
namespace {

// Glyph source for double_font: the tests that pass it start from a 16 by 16 pattern with no dot
// set, so the pen's first dot decides for setting.
std::string blank_glyph(uint16_t) {
  return {};
}
// 72 bytes are a 24 by 24 glyph at 3 bytes a line, more than the 32 (2 x 16) that the 16 by 16
// font using it holds per glyph.
std::string full_glyph(uint16_t) {
  return std::string(72, '\xFF');
}

// The size must be that of the font: Glyph resizes the bytes to its own stride times height, so a
// wrong w or h would cut or pad the pattern silently instead of failing.
Glyph glyph(const std::string& font, uint16_t code, int w = 16, int h = 16) {
  return Glyph(w, h, FontxView(font).glyph(code));
}

// Works on a copy, so the pattern handed in stays usable as the starting point of another
// expectation. Dots are 0-based (x, y), as in cursor_cell.
Glyph with_dots(Glyph g, std::initializer_list<std::pair<int, int>> dots, bool on) {
  for (auto [x, y] : dots) g.set(x, y, on);
  return g;
}

// The dot under the cursor when Shift goes down picks the pen: (0, 0) is clear, so it is set, and
// so is each cell entered afterwards. The three shifted moves go to (1, 0), (2, 0) and (2, 1).
TEST(Pen, ShiftOverAClearDotSetsEveryCellTheCursorReaches) {
  const auto font = double_font(16, 16, blank_glyph);
  auto s = run_session(font, keys({"Enter", "S-Right"}) + "dump down\n" +
                                 keys({"S-Right", "S-Down"}) + "wait\ndump up\n" + keys({"Right"}) +
                                 "dump moved\n" + keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto down = s.dump("down");
  EXPECT_EQ(text_diff(down, "[Dot ON] ", 0, 0, 1), "");
  // The cursor stands on (1, 0) here, but its mark leaves the first line of a cell as it was, so
  // the dot beneath still reads correctly.
  EXPECT_EQ(edit_shown(down, 16, 16).bytes, with_dots(Glyph(16, 16), {{0, 0}, {1, 0}}, true).bytes);
  const auto up = s.dump("up");
  // Nine blanks, the width of both pen labels, so a remnant of either one fails the comparison.
  EXPECT_EQ(text_diff(up, "         ", 0, 0, 1), "");
  const Glyph drawn = with_dots(Glyph(16, 16), {{0, 0}, {1, 0}, {2, 0}, {2, 1}}, true);
  EXPECT_EQ(edit_shown(up, 16, 16).bytes, drawn.bytes);
  // Released: moving on sets nothing.
  EXPECT_EQ(edit_shown(s.dump("moved"), 16, 16).bytes, drawn.bytes);
  // Shows that the plain Right really was carried out, from (2, 1) to (3, 1); otherwise an
  // unchanged pattern would prove nothing.
  EXPECT_EQ(cursor_cell(s.dump("moved"), 16, 16), std::pair(3, 1));
  // Compares the whole file: outside the 32 bytes of 8140h the save must have left each byte as it
  // was.
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, drawn.bytes}}));
}

// The counterpart on a full glyph: (0, 0) is set, so the pen clears it and then (0, 1) and (0, 2)
// as the cursor goes down.
TEST(Pen, ShiftOverASetDotClearsEveryCellTheCursorReaches) {
  const auto font = double_font(16, 16, full_glyph);
  auto s = run_session(font, keys({"Enter", "S-Down"}) + "dump down\n" + keys({"S-Down"}) +
                                 "wait\n" + keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(text_diff(s.dump("down"), "[Dot OFF]", 0, 0, 1), "");
  const Glyph drawn =
      with_dots(Glyph(16, 16, std::string(32, '\xFF')), {{0, 0}, {0, 1}, {0, 2}}, false);
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, drawn.bytes}}));
}

// Eight mickeys are one dot. The wait after each motion gives it a poll of its own; taken
// together, 8 0 and 0 8 would carry the cursor from (0, 0) straight to (1, 1) and leave (1, 0)
// undrawn.
TEST(Pen, LeftButtonDrawsWhileTheMouseMoves) {
  const auto font = double_font(16, 16, blank_glyph);
  auto s = run_session(font, keys({"Enter"}) +
                                 "mouse down\nwait\nmouse 8 0\nwait\nmouse 0 8\nwait\n"
                                 "mouse up\nwait\ndump up\nmouse 0 8\nwait\ndump moved\n" +
                                 keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph drawn = with_dots(Glyph(16, 16), {{0, 0}, {1, 0}, {1, 1}}, true);
  const auto up = s.dump("up");
  EXPECT_EQ(edit_shown(up, 16, 16).bytes, drawn.bytes);
  EXPECT_EQ(cursor_cell(up, 16, 16), std::pair(1, 1));
  EXPECT_EQ(text_diff(up, "         ", 0, 0, 1), "");
  EXPECT_EQ(edit_shown(s.dump("moved"), 16, 16).bytes, drawn.bytes);
  EXPECT_EQ(cursor_cell(s.dump("moved"), 16, 16), std::pair(1, 2));
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, drawn.bytes}}));
}

// The pen stays down as long as either Shift or the button does, and keeps the mode it began with.
// Each handover happens on a dot already set, so treating it as a new press would switch to
// clearing and lose that dot: (1, 0) when Shift takes over, (1, 1) when the button does.
TEST(Pen, ShiftAndTheButtonTogetherAreOnePen) {
  const auto font = double_font(16, 16, blank_glyph);
  // Pressed with a motion in the same poll: the dot left behind is toggled, the one reached set.
  auto s = run_session(font, keys({"Enter"}) +
                                 "mouse down\nmouse 8 0\nwait\n"
                                 "hold shift\nwait\nmouse up\nwait\nmouse 0 8\nwait\n"
                                 "dump held\nhold shift\nmouse down\nrelease shift\nwait\n"
                                 "mouse 8 0\nwait\nmouse up\nwait\ndump up\n"
                                 "mouse 8 0\nwait\ndump moved\n" +
                                 keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto held = s.dump("held");
  // The button is up by now, so Shift alone keeps the pen and its label.
  EXPECT_EQ(text_diff(held, "[Dot ON] ", 0, 0, 1), "");
  EXPECT_EQ(edit_shown(held, 16, 16).bytes,
            with_dots(Glyph(16, 16), {{0, 0}, {1, 0}, {1, 1}}, true).bytes);
  // (2, 1) is drawn with the button alone, after Shift was let go; the last motion, to (3, 1),
  // comes after both are up and draws nothing.
  const Glyph drawn = with_dots(Glyph(16, 16), {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, true);
  EXPECT_EQ(edit_shown(s.dump("up"), 16, 16).bytes, drawn.bytes);
  EXPECT_EQ(text_diff(s.dump("up"), "         ", 0, 0, 1), "");
  EXPECT_EQ(edit_shown(s.dump("moved"), 16, 16).bytes, drawn.bytes);
  EXPECT_EQ(cursor_cell(s.dump("moved"), 16, 16), std::pair(3, 1));
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, drawn.bytes}}));
}

// The mouse position is kept in mickeys, 0 to 16 x 8 - 1 = 127 on each axis here, and the cell is
// that value divided by 8. Remarks in the script count columns from 1, the expected cells from 0.
TEST(Mouse, EightMickeysMakeOneDotAndTheAccumulatorsStayInThePattern) {
  const auto font = double_font();
  auto s =
      run_session(font, keys({"Enter"}) +
                            "mouse 7 -50\nwait\ndump a\n"      // 7, 0: still on 1, 1
                            "mouse 1 0\nwait\ndump b\n"        // 8, 0: column 2
                            "mouse 1000 1000\nwait\ndump c\n"  // clamped to 127, 127
                            "mouse -8 0\nwait\ndump d\n" +     // 119: column 15 at once
                            keys({"Up", "Up"}) +
                            "dump e\n" +                      // keys leave the mouse
                            "mouse 0 1\nwait\ndump f\n" +     // 127 + 1 stays 127
                            "mouse 8 0\n" + keys({"Down"}) +  // the key is dropped
                            "dump g\n" + "mouse 32767 32767\nwait\ndump h\n" +  // no wrap-around
                            keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  // The -50 is clamped to 0 at once, not kept as a debt that later downward motion would first
  // have to pay back.
  EXPECT_EQ(cursor_cell(s.dump("a"), 16, 16), std::pair(0, 0));
  EXPECT_EQ(cursor_cell(s.dump("b"), 16, 16), std::pair(1, 0));
  EXPECT_EQ(cursor_cell(s.dump("c"), 16, 16), std::pair(15, 15));
  // 127 - 8 = 119, and 119 / 8 = 14. Had the surplus of the 1000 been kept, this small step back
  // would not show.
  EXPECT_EQ(cursor_cell(s.dump("d"), 16, 16), std::pair(14, 15));
  // The two Up keys move the cursor from row 15 to 13 but leave the mouse position at (119, 127).
  EXPECT_EQ(cursor_cell(s.dump("e"), 16, 16), std::pair(14, 13));
  // The next motion places the cursor from the mouse position again, 119 / 8 = 14 and 127 / 8 =
  // 15, so the rows gained by the keys are gone.
  EXPECT_EQ(cursor_cell(s.dump("f"), 16, 16), std::pair(14, 15));
  EXPECT_EQ(cursor_cell(s.dump("g"), 16, 16), std::pair(15, 15));
  EXPECT_EQ(text_diff(s.dump("g"), "[ 16, 16]", 18, 0, 1), "");
  // 127 + 32767 = 32894 does not fit a signed 16-bit value; wrapped to a negative one it would be
  // clamped to 0 and throw the cursor to the top left.
  EXPECT_EQ(cursor_cell(s.dump("h"), 16, 16), std::pair(15, 15));
  EXPECT_EQ(s.after(), font);
}

// No wait stands between the two motions, so one poll gets their sum, 32768. As a signed 16-bit
// count that would be -32768 and the cursor would stay at (0, 0) instead of reaching the far
// corner.
TEST(Mouse, MotionsAddingUpPastTheCountersLimitDoNotTurnRound) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter"}) + "mouse 32767 32767\nmouse 1 1\nwait\ndump a\n" +
                                 keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(cursor_cell(s.dump("a"), 16, 16), std::pair(15, 15));
}

// With a driver, 80 mickeys would lead to (10, 10). The Right key still has to work, which shows
// the loop running normally without the mouse.
TEST(Mouse, WithoutAMouseDriverNothingMoves) {
  const auto font = double_font();
  auto s = run_session(font,
                       keys({"Enter"}) + "mouse 80 80\nmouse down\n" + keys({"Right"}) +
                           "dump a\n" + keys({"Esc", "Q"}) + kEndFromTable,
                       {"--no-mouse"});
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(cursor_cell(s.dump("a"), 16, 16), std::pair(1, 0));
  EXPECT_EQ(s.after(), font);
}

// Keys are pressed in order after the editor opens at the top left; cell is the 0-based place
// where the cursor must end.
struct CursorCase {
  const char* name;
  std::vector<std::string> keys;
  std::pair<int, int> cell;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would print the raw bytes of the struct.
void PrintTo(const CursorCase& c, std::ostream* os) {
  *os << c.name;
}

class CursorKeys : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorKeys, MoveTheCursorAndStopAtTheEdges) {
  // Width and height differ, so limits swapped between the axes would show: the last cell is (11,
  // 9).
  const auto font = double_font(12, 10);
  std::string script = keys({"Enter"});
  for (const auto& k : GetParam().keys) script += keys({k});
  auto s = run_session(font, script + "dump a\n" + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto a = s.dump("a");
  const auto [x, y] = GetParam().cell;
  EXPECT_EQ(cursor_cell(a, 12, 10), GetParam().cell);
  // Turns a 0-based cell into the 1-based number on screen, padded to two places: 8 gives " 9", 9
  // gives "10".
  auto two = [](int n) { return n < 9 ? " " + std::to_string(n + 1) : std::to_string(n + 1); };
  EXPECT_EQ(text_diff(a, "[ " + two(x) + ", " + two(y) + "]", 18, 0, 1), "");
  // Moving the cursor must not draw, whichever key did it.
  EXPECT_EQ(edit_shown(a, 12, 10).bytes, glyph(font, 0x8140, 12, 10).bytes);
}

// The edge cases press more often than there is room: 14 times Right on 12 columns, 12 times Down
// on 10 rows. Diagonals clip each axis on its own: three C reach (3, 3), four up-left keys end at
// (0, 0), then four up-right keys give (4, 0) although the row can no longer change.
INSTANTIATE_TEST_SUITE_P(
    Editor, CursorKeys,
    ::testing::Values(
        CursorCase{"StartsTopLeft", {}, {0, 0}},
        CursorCase{"UpAndLeftStopAtTheEdge", {"Up", "8", "e", "Left", "4", "s", "S"}, {0, 0}},
        CursorCase{"RightAndDown", {"Right", "6", "d", "D", "Down", "2", "x", "X"}, {4, 4}},
        CursorCase{"RightStopsAtTheWidth",
                   {"Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right",
                    "Right", "Right", "Right", "Right", "Right"},
                   {11, 0}},
        CursorCase{"DownStopsAtTheHeight",
                   {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down",
                    "Down", "Down"},
                   {0, 9}},
        CursorCase{"ZAtTheLeftEdgeStillMovesDown", {"Z", "z", "1", "End"}, {0, 4}},
        CursorCase{"CMovesDownRight", {"C", "c", "3", "PgDn"}, {4, 4}},
        CursorCase{
            "WAndRMoveUp", {"C", "C", "C", "W", "w", "7", "Home", "R", "r", "9", "PgUp"}, {4, 0}},
        CursorCase{"RAtTheTopEdgeStillMovesRight", {"R", "R"}, {2, 0}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The script must end with a newline, because the test appends its dump command directly. expect
// turns the font's original pattern into the one wanted.
struct OpCase {
  const char* name;
  int w, h;
  std::string script;  // after Enter
  std::function<Glyph(const Glyph&)> expect;
};
void PrintTo(const OpCase& c, std::ostream* os) {
  *os << c.name;
}

// Each new dot is fetched from where it came from. The size is added first because % keeps the
// sign of a negative operand: with dx 1 and width 17, column 0 reads (0 - 1 + 17) % 17 = 16.
Glyph moved(const Glyph& g, int dx, int dy) {
  return g.remap([&](int x, int y) {
    return std::pair{(x - dx + g.w) % g.w, (y - dy + g.h) % g.h};
  });
}

class PatternKeys : public ::testing::TestWithParam<OpCase> {};

// The result is checked in three places: the magnifier, the actual-size preview and the saved
// file.
TEST_P(PatternKeys, ChangeTheWholePatternAndCloseWritesIt) {
  const OpCase& c = GetParam();
  const auto font = double_font(c.w, c.h);
  auto s = run_session(
      font, keys({"Enter"}) + c.script + "dump a\n" + keys({"Esc", "C", "y"}) + kEndFromTable);
  // Unchanged, Close leaves at once and the table takes the y as a key that does nothing.
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph expected = c.expect(glyph(font, 0x8140, c.w, c.h));
  const auto a = s.dump("a");
  EXPECT_EQ(edit_shown(a, c.w, c.h).bytes, expected.bytes);
  // The preview follows the magnifier and its frame, on column 23 for a width of 12. Unlike the
  // magnifier it also shows the spare bits of the last byte, which must be 0.
  EXPECT_EQ(preview_bytes(a, c.w + 11, 64, c.w, c.h), expected.bytes);
  // No script here may move the cursor; a letter such as X falling through to the cursor keys
  // would be caught here.
  EXPECT_EQ(cursor_cell(a, c.w, c.h), std::pair(0, 0));
  EXPECT_TRUE(rect_is(a, 0, 272, 80, 32, 0));  // no menu left over
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, expected.bytes}}));
}

// For keys that must do nothing: pattern and file are expected as they were.
const auto same = [](const Glyph& g) { return g; };
const auto inverted = [](const Glyph& g) { return g.inverted(); };
const auto turned = [](const Glyph& g) { return g.turned(); };
const auto half_turned = [](const Glyph& g) { return g.half_turned(); };
const auto mirrored = [](const Glyph& g) {
  return g.remap([&](int x, int y) { return std::pair{g.w - 1 - x, y}; });
};
const auto flipped = [](const Glyph& g) {
  return g.remap([&](int x, int y) { return std::pair{x, g.h - 1 - y}; });
};

INSTANTIATE_TEST_SUITE_P(
    Editor, PatternKeys,
    ::testing::Values(
        OpCase{"CtrlITurnsEveryDot", 12, 16, "hold ctrl\nkey ^I\nrelease ctrl\n", inverted},
        OpCase{"TabInvertsNothing", 12, 16, "key Tab\n", same},
        OpCase{"BackspaceMirrorsLeftRight", 12, 16, "key Backspace\n", mirrored},
        OpCase{"CtrlVFlipsTopBottom", 12, 16, "key ^V\n", flipped},
        OpCase{"CtrlSMovesLeftWithWrap", 9, 16, "key ^S\n",
               [](const Glyph& g) { return moved(g, -1, 0); }},
        OpCase{"CtrlDMovesRightWithWrap", 17, 16, "key ^D\n",
               [](const Glyph& g) { return moved(g, 1, 0); }},
        OpCase{"CtrlEMovesUpWithWrap", 16, 16, "key ^E\n",
               [](const Glyph& g) { return moved(g, 0, -1); }},
        OpCase{"CtrlXMovesDownWithWrap", 16, 16, "key ^X\n",
               [](const Glyph& g) { return moved(g, 0, 1); }},
        OpCase{"CtrlRTurnsASquareGlyph", 16, 16, "key ^R\n", turned},
        OpCase{"CtrlRHalfTurnsA12By16Glyph", 12, 16, "key ^R\n", half_turned},
        OpCase{"CtrlRTurnsA24DotGlyph", 24, 24, "key ^R\n", turned},
        OpCase{"EscThenAControlKeyRunsNothing", 16, 16, "key Esc\nkey ^E\n", same},
        OpCase{"EscThenANonCommandKeyDoesNothing", 16, 16, "key Esc\nkey X\nkey Esc\nkey 7\n",
               same},
        // Ins is 00h 52h: its scan code read alone would be an R, a cursor move.
        OpCase{"EscThenAnExtendedKeyIsOneKey", 16, 16, "key Esc\nkey Ins\nkey Esc\nkey F2\n", same},
        OpCase{"F2AndRTurnsLikeCtrlR", 16, 16, "key F2\nkey r\n", turned},
        OpCase{"F2AndIInvertsWithoutCtrl", 12, 16, "key F2\nkey i\n", inverted},
        OpCase{"F2EnterMovesUp", 16, 16, "key F2\nkey Enter\n",
               [](const Glyph& g) { return moved(g, 0, -1); }},
        OpCase{"F2LeftEnterInverts", 12, 16, "key F2\nkey Left\nkey Enter\n", inverted},
        OpCase{"F2AndQDoesNothing", 16, 16, "key F2\nkey q\n", same},
        OpCase{"F2AndEscDoesNothing", 16, 16, "key F2\nkey Esc\n", same},
        OpCase{"F1AndEscDoesNothing", 16, 16, "key F1\nkey Esc\n", same},
        OpCase{"F2ThenTabInvertsNothing", 12, 16, "key F2\nkey r\nkey Tab\n", half_turned}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(F2Menu, BracketYieldsEscAndPromptsForACommandLetter) {
  const auto font = double_font();
  // "[" becomes Esc at the next pass; its second key Q quits the unchanged pattern.
  auto s =
      run_session(font, keys({"Enter", "F2", "["}) + "dump esc\n" + keys({"Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  // The prompt takes the place of the pen label and is padded to the same nine columns.
  EXPECT_EQ(text_diff(s.dump("esc"), "[ESC]    ", 0, 0, 1), "");
  EXPECT_EQ(s.after(), font);
}

TEST(F1Menu, ShowsItsBarWhileOpenAndClearsItAfterwards) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "F1", "Right"}) + "dump open\n" + keys({"Esc"}) +
                                 "dump closed\n" + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto open = s.dump("open");
  EXPECT_EQ(text_diff(open, "C", 0, 288, 0), "");
  EXPECT_EQ(text_diff(open, "終了", 1, 288, 0), "");
  // Right has moved the selection from the first item to this one, so attribute 1 is expected here
  // and 0 on the others.
  EXPECT_EQ(text_diff(open, "S", 7, 288, 1), "");
  EXPECT_EQ(text_diff(open, "保存", 8, 288, 1), "");
  EXPECT_EQ(text_diff(open, "Q強制終了", 56, 288, 0), "");
  const std::string description = "[Save] フォントを任意の位置にセーブします.編集は続けます.";
  // The description line is 79 columns wide, and a Shift JIS byte takes one column: 57 bytes of
  // text leave 22 blanks. Checking these too catches the tail of a longer description shown
  // before. A text over 79 bytes would make this unsigned difference wrap.
  const auto padding = 79 - kdjtest::sjis(description).size();
  EXPECT_EQ(text_diff(open, description + std::string(padding, ' '), 0, 272, 0), "");
  // 32 lines cover both the description at 272 and the bar at 288.
  EXPECT_TRUE(rect_is(s.dump("closed"), 0, 272, 80, 32, 0));
}

}  // namespace
}  // namespace kdjtest
