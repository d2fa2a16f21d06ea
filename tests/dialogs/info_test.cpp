#include "dialogs/info.h"

#include <gtest/gtest.h>

#include "dialogs/test_rig.h"

namespace kdjtest {
namespace {

const std::string kInformation =
    " \x83"
    "C\x83\x93\x83t\x83H\x83\x81\x81[\x83V\x83\x87\x83\x93 ";  //  インフォメーション
const std::string kFontInformation = "\x83t\x83H\x83\x93\x83g\x8F\xEE\x95\xF1";  // フォント情報
const std::string kHint1 = "Name\x82\xCD[ F2 ]\x83L\x81[\x82\xC5\x95\xCF\x8DX";
const std::string kHint2 = "\x82\xC5\x82\xAB\x82\xDC\x82\xB7.";

struct InfoFont {
  std::string path;
  int16_t code_type, width, height;
  std::string name;
};

// The screen while the panel waits for its key.
Screen panel(Rig& rig, const InfoFont& f, std::string key = kEnter) {
  rig.p.font_path = f.path;
  rig.p.font.code_type = f.code_type;
  rig.p.font.glyph_width = f.width;
  rig.p.font.glyph_height = f.height;
  rig.p.font.font_name = f.name;
  rig.type({key});
  kdj::show_info(rig.p);
  return rig.at_key.empty() ? Screen{} : rig.at_key.front();
}

TEST(InfoScreen, DoubleByteFontWithDirectoryInItsPath) {
  Rig rig;
  const Screen s = panel(rig, {"C:\\FONTS\\K24.FNT", 1, 24, 24, "KANJI24 "});
  EXPECT_EQ(screen_mismatch(screen_pixels(s), "info-double-byte"), "");
  EXPECT_TRUE(shows_text(s, kInformation, 20, 108, 0));
  EXPECT_TRUE(shows_text(s, "File name:K24.FNT", 19, 144, 0));
  EXPECT_TRUE(rect_is(s, 36, 144, 7, 16, 0)) << "nothing after the file name";
  EXPECT_TRUE(shows_text(s, kFontInformation, 19, 176, 0));
  EXPECT_TRUE(shows_text(s, "Type  : sjis", 22, 196, 0));
  EXPECT_TRUE(shows_text(s, "Width : 24", 22, 212, 0));
  EXPECT_TRUE(shows_text(s, "Height: 24", 22, 228, 0));
  EXPECT_TRUE(shows_text(s, "Name  : KANJI24 ", 22, 260, 0));
  EXPECT_TRUE(shows_text(s, kHint1, 19, 288, 0));
  EXPECT_TRUE(shows_text(s, kHint2, 19, 308, 0));
  EXPECT_TRUE(shows_text(s, "Push any key", 24, 344, 0));
}

TEST(InfoScreen, HeaderlessFontHasNoRenameHint) {
  Rig rig;
  const Screen s = panel(rig, {"ANK16.FNT", 0, 8, 16, "[ MyFont ]"});
  EXPECT_EQ(screen_mismatch(screen_pixels(s), "info-headerless"), "");
  EXPECT_TRUE(shows_text(s, "Type  : ascii", 22, 196, 0));
  EXPECT_TRUE(shows_text(s, "Width : 8", 22, 212, 0));
  EXPECT_TRUE(shows_text(s, "Height: 16", 22, 228, 0));
  EXPECT_TRUE(shows_text(s, "Name  : [ MyFont ]", 22, 260, 0));
  EXPECT_TRUE(rect_is(s, 16, 276, 28, 64, 0)) << "rows of the hint are blank";
}

TEST(InfoScreen, LongFileNameIsCutTo12Bytes) {
  Rig rig;
  const Screen s = panel(rig, {"D:\\A\\LONGFONTNAME16.FNT", 1, 16, 16, "LONGNAME"});
  EXPECT_TRUE(shows_text(s, "File name:LONGFONTNAME", 19, 144, 0));
  EXPECT_TRUE(rect_is(s, 41, 144, 2, 16, 0));
}

TEST(InfoScreen, CutNeverSplitsADoubleByteCharacter) {
  Rig rig;
  // Eleven bytes, then 漢 (8Ah BFh): the twelfth byte would be half of it.
  const Screen s = panel(rig, {"ABCDEFGHIJK\x8A\xBF.FNT", 1, 16, 16, "NAME    "});
  EXPECT_TRUE(shows_text(s, "File name:ABCDEFGHIJK", 19, 144, 0));
  EXPECT_TRUE(rect_is(s, 40, 144, 3, 16, 0));
}

// Any key closes the panel, the panel's area is blank afterwards, and no key is left over.
TEST(InfoScreen, FunctionKeyClosesAndClearsPanel) {
  Rig rig;
  rig.machine.video.memory.fill(0xFF);
  panel(rig, {"K16.FNT", 1, 16, 16, "K16     "}, key::f1);
  EXPECT_TRUE(rig.machine.keyboard.empty());
  EXPECT_TRUE(rect_is(rig.screen(), 15, 80, 30, 292, 0));
  EXPECT_TRUE(rect_is(rig.screen(), 0, 0, 15, 400, 0xFF));
  EXPECT_TRUE(rect_is(rig.screen(), 45, 0, 35, 400, 0xFF));
  EXPECT_TRUE(rect_is(rig.screen(), 15, 0, 30, 80, 0xFF));
  // Rows 372-375 held the lower half of the frame's bottom cells, blank in themselves.
  EXPECT_TRUE(rect_is(rig.screen(), 15, 372, 30, 4, 0));
  EXPECT_TRUE(rect_is(rig.screen(), 15, 376, 30, 24, 0xFF));
}

TEST(InfoScreen, AKeyAlreadyWaitingClosesIt) {
  Rig rig;
  rig.p.font_path = "K16.FNT";
  rig.p.font.font_name = "K16     ";
  rig.machine.keyboard.push("x");
  kdj::show_info(rig.p);
  // The key waiting before the panel opened closes it: the panel waits for any key, and
  // clears the buffer only afterwards.
  EXPECT_TRUE(rig.machine.keyboard.empty());
}

}  // namespace
}  // namespace kdjtest
