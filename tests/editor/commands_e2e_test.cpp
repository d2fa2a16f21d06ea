// The editor's commands end to end: questions, preselections, the unchanged test, the lent
// character table, and the bytes they leave in the font file.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace kdjtest {
namespace {

constexpr int kW = 16, kH = 16;

Glyph glyph(const std::string& font, uint16_t code) {
  return Glyph(kW, kH, FontxView(font).glyph(code));
}

Glyph toggled(Glyph g, int x, int y) {
  g.toggle(x, y);
  return g;
}

const char kAskSave[] = "作成したフォントデータを保存しますがよろしいですか？";
const char kAskDiscard[] = "作成したフォントデータを破棄しますがよろしいですか？";
const char kAskClear[] = "画面をクリアしますがよろしいですか？";
const char kAskUndo[] = "いままでのデータを元に戻しますがよろしいですか？";

bool row_288_blank(Memory m) {
  return rect_is(m, 0, 288, 80, 16, 0);
}

struct LeaveCase {
  const char* name;
  std::string keys;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

class LeavesWithoutQuestion : public ::testing::TestWithParam<LeaveCase> {};

// Had a question been asked, the table's Esc would answer it and the run would not end.
TEST_P(LeavesWithoutQuestion, WhenThePatternIsUnchanged) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter"}) + GetParam().keys + "dump table\n" + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_TRUE(s.writes().empty());
  EXPECT_EQ(s.after(), font);
  // The main loop cleared the editor's help block before the table came back.
  EXPECT_EQ(screen_byte(s.dump("table"), 0, 330), 0);
  EXPECT_EQ(screen_byte(s.dump("table"), 10, 370), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Editor, LeavesWithoutQuestion,
    ::testing::Values(LeaveCase{"Close", keys({"Esc", "C"})},
                      LeaveCase{"CloseLowerCase", keys({"Esc", "c"})},
                      LeaveCase{"Quit", keys({"Esc", "Q"})},
                      LeaveCase{"QuitLowerCase", keys({"Esc", "q"})},
                      LeaveCase{"DotSetAndClearedAgain", keys({"Space", "Space", "Esc", "C"})},
                      LeaveCase{"InvertedTwice", "hold ctrl\n" + keys({"^I", "^I"}) +
                                                     "release ctrl\n" + keys({"Esc", "Q"})},
                      LeaveCase{"CloseFromTheF1Menu", keys({"F1", "Enter"})},
                      LeaveCase{"QuitFromTheF1Menu", keys({"F1", "Left", "Enter"})}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Close, AsksWithYesPreselectedAndWritesTheGlyphInPlace) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "C"}) + "dump ask\nshot ask\n" +
                                 keys({"Enter"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(screen_mismatch(s.run.pbm_pixels("ask"), "editor-save-question"), "");
  const auto ask = s.dump("ask");
  EXPECT_EQ(text_diff(ask, kAskSave, 1, 288), "");
  EXPECT_EQ(text_diff(ask, " は い ", 59, 288, 1), "");  // yes preselected
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, toggled(glyph(font, 0x8140), 0, 0).bytes}}));
  // One whole page at its place: 63 glyphs of 32 bytes after the 26-byte header.
  EXPECT_EQ(s.writes(), std::vector<std::string>{"write FONT.FNT 26 2016"});
}

TEST(Close, AnsweredNoStaysAndWritesNothing) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "C", "n"}) + "dump stay\n" +
                                 keys({"Esc", "Q", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto stay = s.dump("stay");
  EXPECT_TRUE(row_288_blank(stay));
  EXPECT_EQ(edit_shown(stay, kW, kH).bytes, toggled(glyph(font, 0x8140), 0, 0).bytes);
  EXPECT_TRUE(s.writes().empty());
  EXPECT_EQ(s.after(), font);
}

TEST(Quit, AfterAChangeAsksWithNoPreselectedAndNeverWrites) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "Q"}) + "dump ask\n" + keys({"Enter"}) +
                                 "dump stay\n" + keys({"Esc", "Q", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto ask = s.dump("ask");
  EXPECT_EQ(text_diff(ask, kAskDiscard, 1, 288), "");
  EXPECT_EQ(text_diff(ask, " いいえ ", 68, 288, 1), "");  // no preselected
  EXPECT_EQ(edit_shown(s.dump("stay"), kW, kH).bytes, toggled(glyph(font, 0x8140), 0, 0).bytes);
  EXPECT_TRUE(s.writes().empty());
  EXPECT_EQ(s.after(), font);
}

TEST(ClearAndUndo, ClearThenUndoBringsBackTheStoredGlyph) {
  const auto font = double_font();
  auto s =
      run_session(font, keys({"Enter", "Space", "Esc", "L"}) + "dump ask_clear\n" + keys({"y"}) +
                            "dump cleared\n" + keys({"Esc", "U"}) + "dump ask_undo\n" +
                            keys({"y"}) + "dump undone\n" + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(text_diff(s.dump("ask_clear"), kAskClear, 1, 288), "");
  EXPECT_EQ(text_diff(s.dump("ask_clear"), " いいえ ", 68, 288, 1), "");
  const auto cleared = s.dump("cleared");
  EXPECT_EQ(edit_shown(cleared, kW, kH).bytes, std::string(32, '\0'));
  EXPECT_EQ(preview_bytes(cleared, kW + 11, 64, kW, kH), std::string(32, '\0'));
  EXPECT_EQ(text_diff(s.dump("ask_undo"), kAskUndo, 1, 288), "");
  EXPECT_EQ(text_diff(s.dump("ask_undo"), " いいえ ", 68, 288, 1), "");
  // Back to the glyph as read, not to the toggled one; Quit then finds nothing changed.
  const auto undone = s.dump("undone");
  EXPECT_EQ(edit_shown(undone, kW, kH).bytes, glyph(font, 0x8140).bytes);
  EXPECT_EQ(preview_bytes(undone, kW + 11, 64, kW, kH), glyph(font, 0x8140).bytes);
  EXPECT_EQ(s.after(), font);
}

TEST(ClearAndUndo, UndoOfAnUnchangedPatternAsksNothingAndClearAlwaysAsks) {
  const auto font = double_font(kW, kH, [](uint16_t) { return std::string(); });
  auto s =
      run_session(font, keys({"Enter", "Esc", "U"}) + "dump undo\n" + keys({"Esc", "L"}) +
                            "dump clear\n" + keys({"Enter"}) + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_TRUE(row_288_blank(s.dump("undo")));
  EXPECT_EQ(text_diff(s.dump("clear"), kAskClear, 1, 288), "");
}

TEST(Save, ToAnotherSlotGoesOnEditingThereAndQuitsWithoutQuestion) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "S"}) + "dump table\n" +
                                 keys({"Right", "Enter", "y"}) + "dump saved\n" +
                                 keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  // The table was lent in save mode: it previews the edited pattern.
  EXPECT_EQ(text_diff(s.dump("table"), " Save Font Pattarn", 57, 24), "");
  EXPECT_EQ(magnified_pattern(s.dump("table"), 55, 48, kW, kH).bytes,
            toggled(glyph(font, 0x8140), 0, 0).bytes);
  const auto saved = s.dump("saved");
  EXPECT_EQ(text_diff(saved, "Sjis:8141", 10, 40), "");
  EXPECT_EQ(text_diff(saved, "JIS:2122", 21, 40), "");
  EXPECT_EQ(edit_shown(saved, kW, kH).bytes, toggled(glyph(font, 0x8140), 0, 0).bytes);
  // The first character keeps its glyph; the slot chosen receives the edited one.
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8141, toggled(glyph(font, 0x8140), 0, 0).bytes}}));
  EXPECT_EQ(s.writes(), std::vector<std::string>{"write FONT.FNT 26 2016"});
}

TEST(Save, ToItsOwnSlotMakesTheSavedPatternTheBaseForUndo) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "S", "Enter", "y", "Esc", "U"}) +
                                 "dump undo\n" + keys({"Esc", "C"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_TRUE(row_288_blank(s.dump("undo")));
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, toggled(glyph(font, 0x8140), 0, 0).bytes}}));
  EXPECT_EQ(s.writes().size(), 1u);
}

TEST(Save, CancelledInTheTableWritesNothingAndKeepsTheEditedCharacter) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "S", "Right", "Esc", "y"}) +
                                 "dump back\n" + keys({"Esc", "Q", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto back = s.dump("back");
  EXPECT_EQ(text_diff(back, "Sjis:8140", 10, 40), "");
  EXPECT_EQ(edit_shown(back, kW, kH).bytes, toggled(glyph(font, 0x8140), 0, 0).bytes);
  EXPECT_TRUE(s.writes().empty());
  EXPECT_EQ(s.after(), font);
}

TEST(Impose, OfTheCharacterItselfOrsItsStoredGlyphIn) {
  // Clear the first dot so that the toggle sets it and the overlay must keep it.
  const auto font = double_font(kW, kH, [](uint16_t code) {
    std::string g = default_glyph(code, kW, kH);
    g[0] = static_cast<char>(g[0] & 0x7F);
    return g;
  });
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "I", "Enter", "y"}) + "dump imposed\n" +
                                 keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph expected = toggled(glyph(font, 0x8140), 0, 0).ored(glyph(font, 0x8140));
  const auto imposed = s.dump("imposed");
  EXPECT_EQ(edit_shown(imposed, kW, kH).bytes, expected.bytes);
  EXPECT_EQ(cursor_cell(imposed, kW, kH), std::pair(0, 0));
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, expected.bytes}}));
}

TEST(Impose, OfAnotherCharacterKeepsEditingTheFirst) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Esc", "I", "Down", "Enter", "y"}) + "dump imposed\n" +
                                 keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph expected = glyph(font, 0x8140).ored(glyph(font, 0x8150));
  const auto imposed = s.dump("imposed");
  EXPECT_EQ(edit_shown(imposed, kW, kH).bytes, expected.bytes);
  EXPECT_EQ(text_diff(imposed, "Sjis:8140", 10, 40), "");
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, expected.bytes}}));
}

TEST(Impose, LeftWithEscChangesNothing) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Esc", "I", "Right", "Esc"}) + "dump back\n" +
                                 keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(edit_shown(s.dump("back"), kW, kH).bytes, glyph(font, 0x8140).bytes);
  EXPECT_EQ(text_diff(s.dump("back"), "Sjis:8140", 10, 40), "");
  EXPECT_EQ(s.after(), font);
}

TEST(View, LoadsTheReferencePaneAndKeepsItAcrossCharacters) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Right", "Esc", "V", "Right"}) + "dump table\n" +
                                 keys({"Enter"}) + "dump viewed\n" +
                                 keys({"Esc", "Q", "Right", "Right", "Enter"}) + "dump next\n" +
                                 keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph reference = glyph(font, 0x8141);
  // While the table is lent its enlarged view shows each glyph alone, not ORed with the edit.
  EXPECT_EQ(magnified_pattern(s.dump("table"), 55, 48, kW, kH).bytes, reference.bytes);
  const auto viewed = s.dump("viewed");
  EXPECT_EQ(magnified_pattern(viewed, 47, 64, kW, kH).bytes, reference.bytes);
  EXPECT_EQ(preview_bytes(viewed, 42, 64, kW, kH), reference.bytes);
  EXPECT_EQ(cell(viewed, 47, 64), reference.dot(0, 0) ? kSetCell : kClearCell);
  // The edited pattern and character are unchanged, the cursor is back at 1, 1.
  EXPECT_EQ(edit_shown(viewed, kW, kH).bytes, glyph(font, 0x8140).bytes);
  EXPECT_EQ(cursor_cell(viewed, kW, kH), std::pair(0, 0));
  EXPECT_EQ(text_diff(viewed, "Sjis:8140", 10, 40), "");
  const auto next = s.dump("next");
  EXPECT_EQ(text_diff(next, "Sjis:8142", 10, 40), "");
  EXPECT_EQ(edit_shown(next, kW, kH).bytes, glyph(font, 0x8142).bytes);
  EXPECT_EQ(magnified_pattern(next, 47, 64, kW, kH).bytes, reference.bytes);
  EXPECT_EQ(preview_bytes(next, 42, 64, kW, kH), reference.bytes);
  EXPECT_EQ(s.after(), font);
}

TEST(View, StartsWithAnAllZeroReferencePane) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter"}) + "dump start\n" + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const auto start = s.dump("start");
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(cell(start, 47 + x, 64 + 8 * y), kClearCell);
  EXPECT_EQ(preview_bytes(start, 42, 64, kW, kH), std::string(32, '\0'));
  EXPECT_EQ(text_diff(start, "参照画面", kW / 3 + 45, 40), "");
}

}  // namespace
}  // namespace kdjtest
