// Undo and redo in the dot editor end to end: Ctrl+Z takes back one step (a stroke of the pen,
// a Space, a whole-pattern operation, Clear, Impose, Esc U), Ctrl+Y and Shift+Ctrl+Z do it
// again, the error beep when there is none, and the history of each glyph edited.
#include <gtest/gtest.h>

#include <functional>

#include "e2e_support.h"

namespace kdjtest {
namespace {

constexpr int kW = 16, kH = 16;

Glyph glyph(const std::string& font, uint16_t code) {
  return Glyph(kW, kH, FontxView(font).glyph(code));
}

Glyph with_dots(Glyph g, std::initializer_list<std::pair<int, int>> dots, bool on) {
  for (auto [x, y] : dots) g.set(x, y, on);
  return g;
}

Glyph toggled(Glyph g, int x, int y) {
  g.toggle(x, y);
  return g;
}

int beeps(const Session& s) {
  int n = 0;
  for (const auto& line : s.run.trace_lines()) n += line == "beep L64T142O4C<A";
  return n;
}

// Both views of the edited pattern: the magnifier and the glyph at its real size.
void expect_shown(const Session& s, const std::string& dump, const Glyph& want) {
  SCOPED_TRACE(dump);
  const auto m = s.dump(dump);
  EXPECT_EQ(edit_shown(m, kW, kH).bytes, want.bytes);
  EXPECT_EQ(preview_bytes(m, kW + 11, 64, kW, kH), want.bytes);
}

// A walk through every kind of step, back to the glyph as read and forward again; the
// file gets the pattern the walk ends on.
TEST(History, UndoesAndRedoesEveryKindOfStepOneAtATime) {
  const auto font = double_font();
  const Glyph g0 = glyph(font, 0x8140);
  std::vector<Glyph> states = {g0};
  auto next = [&](std::function<Glyph(const Glyph&)> f) { states.push_back(f(states.back())); };
  std::string script = keys({"Enter"});
  // A stroke of the mouse: the press flips (0, 0), the motion takes its value down the column.
  script += "mouse down\nwait\nmouse 0 8\nwait\nmouse 0 8\nwait\nmouse up\nwait\n";
  next([](const Glyph& g) { return with_dots(g, {{0, 0}, {0, 1}, {0, 2}}, !g.dot(0, 0)); });
  // A stroke of Shift from (1, 2) to (3, 2).
  script +=
      keys({"Right"}) + "hold shift\nwait\n" + keys({"Right", "Right"}) + "release shift\nwait\n";
  next([](const Glyph& g) { return with_dots(g, {{1, 2}, {2, 2}, {3, 2}}, !g.dot(1, 2)); });
  script += keys({"Space"});
  next([](const Glyph& g) { return toggled(g, 3, 2); });
  script += keys({"^S"});  // moved left, round
  next([](const Glyph& g) {
    return g.remap([](int x, int y) { return std::pair{(x + 1) % kW, y}; });
  });
  script += keys({"^R"});
  next([](const Glyph& g) { return g.turned(); });
  script += "hold ctrl\n" + keys({"^I"}) + "release ctrl\n";
  next([](const Glyph& g) { return g.inverted(); });
  script += keys({"Esc", "L", "y"});
  next([](const Glyph&) { return Glyph(kW, kH); });
  script += keys({"Esc", "I", "Down", "Enter", "y"});  // 8150h combined in
  next([&](const Glyph& g) { return g.ored(glyph(font, 0x8150)); });
  script += keys({"Esc", "U", "y"});  // back to the glyph as read: a step too
  next([&](const Glyph&) { return g0; });
  script += "dump s9\n";
  for (int i = 8; i >= 0; --i) script += keys({"^Z"}) + "dump u" + std::to_string(i) + "\n";
  script += keys({"^Z"}) + "dump empty\n";  // nothing left: the beep
  script += keys({"^Y"}) + "dump r1\n" + keys({"S-^Z"}) + "dump r2\n" + keys({"^Y"}) + "dump r3\n";
  // A new step (the cursor is at the top left since the Impose) leaves nothing to redo.
  script += keys({"Space", "^Y"}) + "dump last\n" + keys({"Esc", "C", "y"}) + kEndFromTable;

  auto s = run_session(font, script);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  for (size_t i = 1; i < states.size(); ++i) ASSERT_NE(states[i].bytes, states[i - 1].bytes) << i;
  expect_shown(s, "s9", states[9]);
  for (int i = 8; i >= 0; --i) expect_shown(s, "u" + std::to_string(i), states[i]);
  expect_shown(s, "empty", g0);
  expect_shown(s, "r1", states[1]);
  expect_shown(s, "r2", states[2]);  // the Shift of Shift+Ctrl+Z set no dot
  expect_shown(s, "r3", states[3]);
  const Glyph last = toggled(states[3], 0, 0);
  expect_shown(s, "last", last);
  EXPECT_EQ(beeps(s), 2);
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x8140, last.bytes}}));
}

struct BeepCase {
  const char* name;
  std::string script;  // after Enter in the table
  int beeps;
  std::function<Glyph(const Glyph&)> shown;  // from the glyph as read
};
void PrintTo(const BeepCase& c, std::ostream* os) {
  *os << c.name;
}

Glyph same(const Glyph& g) {
  return g;
}

class Beeps : public ::testing::TestWithParam<BeepCase> {};

TEST_P(Beeps, WhenThereIsNothingToUndoOrRedo) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter"}) + GetParam().script + "dump end\n" +
                                 keys({"Esc", "Q", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(beeps(s), GetParam().beeps);
  expect_shown(s, "end", GetParam().shown(glyph(font, 0x8140)));
  EXPECT_EQ(s.after(), font);
}

const auto kFlipped = [](const Glyph& g) { return toggled(g, 0, 0); };

INSTANTIATE_TEST_SUITE_P(
    Editor, Beeps,
    ::testing::Values(
        BeepCase{"UndoAtTheStart", keys({"^Z"}), 1, same},
        BeepCase{"RedoAtTheStart", keys({"^Y"}), 1, same},
        BeepCase{"ShiftCtrlZAtTheStartSetsNoDot", keys({"S-^Z"}), 1, same},
        BeepCase{"RedoWithNothingUndone", keys({"Space", "^Y"}), 1, kFlipped},
        BeepCase{"UndoThenRedo", keys({"Space", "^Z", "^Y"}), 0, kFlipped},
        BeepCase{"UndoTwiceOfOneStep", keys({"Space", "^Z", "^Z"}), 1, same},
        BeepCase{"RedoAfterANewStep", keys({"Space", "^Z", "Right", "Space", "^Y"}), 1,
                 [](const Glyph& g) { return toggled(g, 1, 0); }},
        // Cursor moves are no steps: one Ctrl+Z takes the Space back.
        BeepCase{"CursorMovesAreNoSteps",
                 keys({"Space", "Right", "Down", "^Z", "Left", "Up", "^Z"}), 1, same},
        // After Esc a control key is no command letter: Ctrl+Z there does nothing.
        BeepCase{"CtrlZAfterEscIsNoUndo", keys({"Space", "Esc", "^Z"}), 0, kFlipped},
        // Undo with the button held takes back the stroke so far and lifts the pen.
        BeepCase{"UndoWithTheButtonHeld",
                 "mouse down\nwait\nmouse 8 0\nwait\n" + keys({"^Z"}) +
                     "mouse 8 0\nwait\nmouse up\nwait\n",
                 0, same},
        // Menu 2's Z and Y act as Ctrl+Z and Ctrl+Y, as its other letters act as Ctrl and
        // the letter.
        BeepCase{"UndoAndRedoFromMenu2", keys({"Space", "F2", "z", "F2", "Y", "F2", "y"}), 1,
                 kFlipped},
        // A whole-pattern operation that changes nothing (an empty pattern moved) is no step.
        BeepCase{"AnOperationThatChangesNothingIsNoStep", keys({"Esc", "L", "y", "^S", "^Z", "^Z"}),
                 1, same}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct EndCase {
  const char* name;
  std::string script;  // after Enter in the table and a Space, before Ctrl+Z
  int beeps;
  bool undone;    // Ctrl+Z took the Space back
  uint16_t code;  // the character edited at the end
};
void PrintTo(const EndCase& c, std::ostream* os) {
  *os << c.name;
}

class HistoryOfAGlyph : public ::testing::TestWithParam<EndCase> {};

// The history belongs to the glyph edited: closing the editor or saving to another slot ends
// it; a save in place and the table lent for View keep it.
TEST_P(HistoryOfAGlyph, EndsWithTheGlyphEdited) {
  const auto font = double_font();
  auto s = run_session(font, keys({"Enter", "Space"}) + GetParam().script + keys({"^Z"}) +
                                 "dump end\n" + keys({"Esc", "Q", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(beeps(s), GetParam().beeps);
  const Glyph g0 = glyph(font, 0x8140);
  expect_shown(s, "end", GetParam().undone ? g0 : toggled(g0, 0, 0));
  const auto end = s.dump("end");
  EXPECT_EQ(text_diff(end, GetParam().code == 0x8140 ? "Sjis:8140" : "Sjis:8141", 10, 40), "");
}

INSTANTIATE_TEST_SUITE_P(
    Editor, HistoryOfAGlyph,
    ::testing::Values(EndCase{"SaveInPlaceKeepsIt", keys({"Esc", "S", "Enter", "y"}), 0, true,
                              0x8140},
                      EndCase{"ViewKeepsIt", keys({"Esc", "V", "Right", "Enter"}), 0, true, 0x8140},
                      EndCase{"SaveToAnotherSlotEndsIt", keys({"Esc", "S", "Right", "Enter", "y"}),
                              1, false, 0x8141},
                      EndCase{"CloseEndsIt", keys({"Esc", "C", "y", "Enter"}), 1, false, 0x8140},
                      EndCase{"QuitEndsIt", keys({"Esc", "Q", "y", "Enter"}), 1, true, 0x8140}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Every cell's Space after an inversion: 257 steps. Ctrl+Z takes 256 back, to the inversion,
// and then beeps; Ctrl+Y does all 256 again, and then beeps.
TEST(History, KeepsTheLast256Steps) {
  const auto font = double_font();
  const Glyph inverted = glyph(font, 0x8140).inverted();
  std::string steps = "hold ctrl\n" + keys({"^I"}) + "release ctrl\n";
  for (int y = 0; y < kH; ++y) {
    std::string line = "key";
    for (int x = 0; x < kW; ++x) line += x == 0 ? " Space" : y % 2 ? " Left Space" : " Right Space";
    steps += line + "\n" + (y + 1 < kH ? keys({"Down"}) : "");
  }
  std::string undo = "key", redo = "key";
  for (int i = 0; i < 256; ++i) {
    undo += " ^Z";
    redo += " ^Y";
  }
  auto s =
      run_session(font, keys({"Enter"}) + steps + "dump all\n" + undo + "\ndump back\n" +
                            keys({"^Z"}) + "dump beep\n" + redo + "\ndump again\n" + keys({"^Y"}) +
                            "dump end\n" + keys({"Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  const Glyph all = inverted.inverted();  // every dot toggled once more
  expect_shown(s, "all", all);
  expect_shown(s, "back", inverted);
  expect_shown(s, "beep", inverted);
  expect_shown(s, "again", all);
  expect_shown(s, "end", all);
  EXPECT_EQ(beeps(s), 2);
  // Back to the glyph as read: Close leaves without writing.
  EXPECT_TRUE(s.writes().empty());
  EXPECT_EQ(s.after(), font);
}

// Ctrl+Z and Ctrl+Y mean nothing in the character table and the code map: the screens are as
// without them, and nothing beeps.
TEST(History, KeysMeanNothingInTheTableAndTheCodeMap) {
  const auto font = double_font();
  auto run = [&](const std::string& extra) {
    return run_session(font, keys({"Right"}) + extra + "dump table\n" + keys({"^Q", "^P"}) +
                                 keys({"Right"}) + extra + "dump map\n" + keys({"Esc"}) + extra +
                                 "dump back\n" + kEndFromTable);
  };
  const auto plain = run("");
  const auto typed = run(keys({"^Z", "^Y", "S-^Z"}));
  ASSERT_EQ(plain.run.exit_code, 0) << plain.run.err;
  ASSERT_EQ(typed.run.exit_code, 0) << typed.run.err;
  for (const char* d : {"table", "map", "back"}) EXPECT_EQ(typed.dump(d), plain.dump(d)) << d;
  EXPECT_EQ(beeps(typed), 0);
  EXPECT_EQ(typed.after(), font);
}

}  // namespace
}  // namespace kdjtest
