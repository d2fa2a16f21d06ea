#include "browser/mode_banner.h"

#include <gtest/gtest.h>

#include "dialogs/confirm.h"
#include "dialogs/test_rig.h"

namespace kdjtest {
namespace {

struct BannerCase {
  const char* name;
  kdj::EditMode mode;
  bool read_only;
  std::string banner;
  int column;
};

void PrintTo(const BannerCase& c, std::ostream* os) {
  *os << c.name;
}

class Banner : public testing::TestWithParam<BannerCase> {};

TEST_P(Banner, NamesTheModeOnTheFrame) {
  const BannerCase& c = GetParam();
  Rig rig;
  rig.p.edit_mode = c.mode;
  rig.p.font.read_only = c.read_only;
  kdj::show_mode_banner(rig.p);
  EXPECT_TRUE(shows_text(rig.screen(), c.banner, c.column, 248, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Banner,
    testing::Values(BannerCase{"Select", kdj::EditMode::select, false, " Select Mode ", 60},
                    BannerCase{"Readonly", kdj::EditMode::select, true, " Readonly Mode ", 59},
                    BannerCase{"Save", kdj::EditMode::save, false, " Save Mode ", 61},
                    BannerCase{"SaveReadonly", kdj::EditMode::save, true, " Save Mode ", 61},
                    BannerCase{"Impose", kdj::EditMode::impose, true, " Impose Mode ", 60},
                    BannerCase{"View", kdj::EditMode::view, false, " View Mode ", 61}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(ModeBanner, ArrowPictureAndKeyHelp) {
  Rig rig;
  kdj::show_mode_banner(rig.p);
  const Memory s = rig.screen();
  EXPECT_EQ(screen_mismatch(screen_pixels(s), "banner-select-mode"), "");
  EXPECT_TRUE(shows_text(s, "\x81\xAA", 60, 272, 1));  // ↑
  EXPECT_TRUE(shows_text(s, "\x81\xA9", 57, 292, 1));  // ←
  EXPECT_TRUE(shows_text(s, "\x81\xAB", 60, 292, 1));  // ↓
  EXPECT_TRUE(shows_text(s, "\x81\xA8", 63, 292, 1));  // →
  EXPECT_TRUE(shows_text(s, ": \x91I  \x91\xF0", 68, 284, 0));
  EXPECT_TRUE(shows_text(s, "[PgUp]/[PgDn]: \x95\xC5\x91I\x91\xF0", 55, 312, 0));
  EXPECT_TRUE(shows_text(s, "[Enter]   : \x8C\x88  \x92\xE8", 58, 328, 0));
  EXPECT_TRUE(shows_text(s, "[ Esc ]   : \x8E\xE6\x8F\xC1\x82\xB5", 58, 344, 0));
  EXPECT_TRUE(shows_text(s, "[ Tab ]   :  Info ", 58, 360, 0));

  // Separators: a blank top row, then 14 rows of the edge lines; nothing below.
  struct Separator {
    int column, row;
    uint8_t v;
  };
  for (Separator sep :
       {Separator{59, 292, 0x81}, Separator{62, 292, 0x81}, Separator{59, 272, 0x01},
        Separator{56, 292, 0x01}, Separator{62, 272, 0x80}, Separator{65, 292, 0x80}}) {
    SCOPED_TRACE(testing::Message() << "separator at " << sep.column << ", " << sep.row);
    EXPECT_EQ(screen_byte(s, sep.column, sep.row), 0);
    EXPECT_TRUE(rect_is(s, sep.column, sep.row + 1, 1, 14, sep.v));
  }
}

TEST(ModeBanner, ClearsItsCornerAndDiscardsKeys) {
  Rig rig;
  rig.machine.video.memory.fill(0xFF);
  rig.machine.keyboard.push("y");
  kdj::show_mode_banner(rig.p);
  EXPECT_TRUE(rig.machine.keyboard.empty());
  const Memory s = rig.screen();
  EXPECT_TRUE(rect_is(s, 54, 256, 1, 124, 0x06)) << "column 54 holds only the frame's left line";
  EXPECT_TRUE(rect_is(s, 55, 256, 1, 56, 0)) << "inside the frame, left of the texts";
  EXPECT_TRUE(rect_is(s, 56, 384, 23, 4, 0)) << "below the frame";
  EXPECT_TRUE(rect_is(s, 0, 256, 53, 144, 0xFF));
  EXPECT_TRUE(rect_is(s, 54, 388, 26, 12, 0xFF));
}

TEST(ModeBanner, RedrawAfterAnsweredNoLeavesNoTraceOfTheQuestion) {
  Rig rig;
  kdj::show_mode_banner(rig.p);
  const Screen before = rig.machine.video.memory;
  rig.type({"n"});
  kdj::ask(rig.p, "   KD \x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7.", kdj::Answer::no,
           kdj::ConfirmLayout::framed);
  ASSERT_NE(rect_diff(before, rig.screen(), 54, 248, 26, 140), "") << "the question showed";
  kdj::show_mode_banner(rig.p);
  EXPECT_EQ(rect_diff(before, rig.screen(), 54, 248, 26, 140), "");
}

}  // namespace
}  // namespace kdjtest
