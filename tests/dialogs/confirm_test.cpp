#include "dialogs/confirm.h"

#include <gtest/gtest.h>

#include "dialogs/test_rig.h"
#include "program/sjis_literal.h"

namespace kdjtest {
namespace {

using kdj::operator""_sjis;

const std::string kYes = u8" は い "_sjis;
const std::string kNo = u8" いいえ "_sjis;
const std::string kAllRight = u8"よろしいですか？"_sjis;
const std::string kQuit = u8"   KD を終了します."_sjis;
const std::string kClear = u8"画面をクリアしますがよろしいですか？"_sjis;

struct AnswerCase {
  const char* name;
  kdj::Answer preselected;
  bool one_line;
  std::vector<std::string> keys;
  kdj::Answer answer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, EndWithTheAnswerAndTheLastKey) {
  const AnswerCase& c = GetParam();
  Rig rig;
  rig.keys.assign(c.keys.begin(), c.keys.end());
  const bool yes = kdj::ask(rig.p, c.one_line ? kClear : kQuit, c.preselected,
                            c.one_line ? kdj::ConfirmLayout::one_line : kdj::ConfirmLayout::framed);
  EXPECT_EQ(yes, c.answer == kdj::Answer::yes);
  EXPECT_TRUE(rig.keys.empty()) << "the dialog closed before its last key";
}

std::vector<AnswerCase> answer_cases() {
  std::vector<AnswerCase> out;
  for (bool one_line : {false, true}) {
    auto add = [&](const char* name, kdj::Answer pre, std::vector<std::string> keys,
                   kdj::Answer a) {
      out.push_back({name, pre, one_line, std::move(keys), a});
    };
    add("NoPreselectedEnter", kdj::Answer::no, {kEnter}, kdj::Answer::no);
    add("YesPreselectedEnter", kdj::Answer::yes, {kEnter}, kdj::Answer::yes);
    add("LeftThenEnter", kdj::Answer::no, {key::left, kEnter}, kdj::Answer::yes);
    add("RightThenEnter", kdj::Answer::yes, {key::right, kEnter}, kdj::Answer::no);
    add("EscAnswersNo", kdj::Answer::yes, {kEsc}, kdj::Answer::no);
    add("LowerY", kdj::Answer::no, {"y"}, kdj::Answer::yes);
    add("UpperY", kdj::Answer::no, {"Y"}, kdj::Answer::yes);
    add("LowerN", kdj::Answer::yes, {"n"}, kdj::Answer::no);
    add("UpperN", kdj::Answer::yes, {"N"}, kdj::Answer::no);
    // Keys are compared whole: the letters of the arrows' scan codes, other extended keys
    // and a double-byte character only redraw the buttons.
    add("ScanCodeLettersAreNotArrows", kdj::Answer::no, {"K", key::up, key::f1, "\x82\x78", kEnter},
        kdj::Answer::no);
    add("ScanCodeLetterMIsNotRight", kdj::Answer::yes, {"M", kEnter}, kdj::Answer::yes);
    add("OtherKeysKeepAnswer", kdj::Answer::yes, {"x", " ", kTab, "Y"}, kdj::Answer::yes);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, Answers, testing::ValuesIn(answer_cases()),
                         [](const auto& c) {
                           return std::string(c.param.one_line ? "OneLine" : "Framed") +
                                  c.param.name;
                         });

// Each question starts from its own preselection: an earlier answer does not carry over.
TEST(ConfirmDialog, PreselectionIsEachQuestionsOwn) {
  Rig rig;
  rig.type({"y"});
  EXPECT_TRUE(kdj::ask(rig.p, kQuit, kdj::Answer::no, kdj::ConfirmLayout::framed));
  rig.type({kEnter});
  EXPECT_FALSE(kdj::ask(rig.p, kQuit, kdj::Answer::no, kdj::ConfirmLayout::framed));
  rig.type({"n"});
  EXPECT_FALSE(kdj::ask(rig.p, kQuit, kdj::Answer::yes, kdj::ConfirmLayout::framed));
  rig.type({kEnter});
  EXPECT_TRUE(kdj::ask(rig.p, kQuit, kdj::Answer::yes, kdj::ConfirmLayout::framed));
}

TEST(ConfirmDialog, KeysTypedBeforeTheQuestionDoNotAnswerIt) {
  Rig rig;
  rig.machine.keyboard.push("y");
  rig.type({kEnter});
  EXPECT_FALSE(kdj::ask(rig.p, kQuit, kdj::Answer::no, kdj::ConfirmLayout::framed));
}

TEST(ConfirmDialog, FramedBoxShowsQuestionAndButtonsAndStays) {
  Rig rig;
  rig.machine.video.memory.fill(0xFF);
  rig.type({key::left, kEnter});
  kdj::ask(rig.p, kQuit, kdj::Answer::no, kdj::ConfirmLayout::framed);
  ASSERT_GE(rig.at_key.size(), 2u);
  const Memory first = rig.at_key.front(), after_left = rig.at_key.back();
  EXPECT_EQ(screen_mismatch(screen_pixels(first), "confirm-framed-no"), "");
  EXPECT_EQ(screen_mismatch(screen_pixels(after_left), "confirm-framed-yes"), "");
  EXPECT_TRUE(shows_text(first, kQuit, 56, 280, 0));
  EXPECT_TRUE(shows_text(first, kAllRight, 58, 300, 0));
  // No preselected: the no button reversed, then after Left the yes button.
  EXPECT_TRUE(shows_text(first, kYes, 59, 336, 0));
  EXPECT_TRUE(shows_text(first, kNo, 68, 336, 1));
  EXPECT_TRUE(shows_text(first, "Y", 58, 336, 0));
  EXPECT_TRUE(shows_text(first, "N", 67, 336, 1));
  EXPECT_TRUE(shows_text(after_left, kYes, 59, 336, 1));
  EXPECT_TRUE(shows_text(after_left, kNo, 68, 336, 0));
  EXPECT_TRUE(shows_text(after_left, "Y", 58, 336, 1));
  EXPECT_TRUE(shows_text(after_left, "N", 67, 336, 0));
  // The box was cleared first (inside the frame, away from the texts) and is not erased.
  EXPECT_TRUE(rect_is(first, 56, 260, 23, 16, 0));
  EXPECT_TRUE(rect_is(first, 56, 356, 23, 24, 0));
  EXPECT_TRUE(rect_is(first, 55, 256, 1, 124, 0));
  EXPECT_EQ(rect_diff(after_left, rig.screen(), 54, 256, 26, 132), "");
  // Nothing outside it was touched.
  EXPECT_TRUE(rect_is(rig.screen(), 0, 0, 54, 400, 0xFF));
  EXPECT_TRUE(rect_is(rig.screen(), 54, 0, 26, 248, 0xFF));
}

TEST(ConfirmDialog, OneLineClearsItsRows) {
  Rig rig;
  rig.machine.video.memory.fill(0xFF);
  rig.type({"n"});
  kdj::ask(rig.p, kClear, kdj::Answer::no, kdj::ConfirmLayout::one_line);
  ASSERT_FALSE(rig.at_key.empty());
  const Memory asked = rig.at_key.front();
  EXPECT_EQ(screen_mismatch(screen_pixels(asked), "confirm-one-line"), "");
  EXPECT_TRUE(shows_text(asked, kClear, 1, 288, 0));
  EXPECT_TRUE(shows_text(asked, kNo, 68, 288, 1));
  EXPECT_TRUE(shows_text(asked, "Y", 58, 288, 0));
  // Drawn over whatever was there: the rest of the screen kept its dots.
  EXPECT_TRUE(rect_is(asked, 0, 280, 80, 8, 0xFF));
  EXPECT_TRUE(rect_is(rig.screen(), 0, 288, 80, 16, 0));
  EXPECT_TRUE(rect_is(rig.screen(), 0, 272, 80, 16, 0xFF));
  EXPECT_TRUE(rect_is(rig.screen(), 0, 304, 80, 96, 0xFF));
}

}  // namespace
}  // namespace kdjtest
