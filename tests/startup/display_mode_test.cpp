#include "startup/display_mode.h"

#include <gtest/gtest.h>

#include "startup/startup_rig.h"

namespace kdjtest {
namespace {

using Lines = std::vector<std::string>;

struct SelectionCase {
  const char* name;
  std::string option;  // as start-up leaves it: upper-cased
  std::vector<uint8_t> bios_modes;
  bool ime;
  bool usable;
  Lines trace;
  uint8_t display_mode_byte;
};

const char kMessage7[] =
    "Non support display mode.\r\nIf DCGA then,Want to \"/vm=xx(xx=Video mode)\" option.\r\n";

const SelectionCase kSelection[] = {
    {"mode 74h at once",
     "",
     {0x74, 0x40, 0x06},
     true,
     true,
     {"mode-set 74", "ime-get 00", "ime-set 04"},
     0x74},
    {"no 74h: 40h",
     "",
     {0x40, 0x06},
     true,
     true,
     {"mode-set 74 refused", "ime-get 00", "ime-set 04", "mode-set 40"},
     0x40},
    {"only mode 6: reprogrammed",
     "",
     {0x06},
     true,
     true,
     {"mode-set 74 refused", "ime-get 00", "ime-set 04", "mode-set 40 refused", "mode-set 06",
      "crtc 17 C0", "crtc 09 03"},
     0x40},
    {"no input method", "", {0x40}, false, true, {"mode-set 74 refused", "mode-set 40"}, 0x40},
    {"no graphics mode at all",
     "",
     {},
     true,
     false,
     {"mode-set 74 refused", "ime-get 00", "ime-set 04", "mode-set 40 refused",
      "mode-set 06 refused", "crtc 17 C0", "crtc 09 03", "mode-set 03", "ime-set 00"},
     0x03},
    {"/VM=40 without 40h: 74h is never tried",
     "/VM=40",
     {0x74, 0x06},
     true,
     false,
     {"mode-set 40 refused", "ime-get 00", "ime-set 04", "mode-set 03", "ime-set 00"},
     0x03},
    {"/VM=1006",
     "/VM=1006",
     {0x74, 0x40, 0x06},
     true,
     true,
     {"mode-set 06", "ime-get 00", "ime-set 04", "crtc 17 C0", "crtc 09 03"},
     0x40},
    {"/VM=6: plain 200-line mode 6",
     "/VM=6",
     {0x74, 0x40, 0x06},
     true,
     true,
     {"mode-set 06", "ime-get 00", "ime-set 04"},
     0x06},
    {"-VM=74 and a leading blank",
     " -VM=74",
     {0x74},
     true,
     true,
     {"mode-set 74", "ime-get 00", "ime-set 04"},
     0x74},
    {"VM= without - or / is ignored",
     "VM=40",
     {0x74, 0x40},
     true,
     true,
     {"mode-set 74", "ime-get 00", "ime-set 04"},
     0x74},
    {"the first VM= gives the value",
     "XVM=40 /VM=74",
     {0x74, 0x40},
     true,
     true,
     {"mode-set 40", "ime-get 00", "ime-set 04"},
     0x40},
    {"/VM=12: no virtual screen, refused",
     "/VM=12",
     {0x12},
     true,
     false,
     {"mode-set 12", "ime-get 00", "ime-set 04", "mode-set 03", "ime-set 00"},
     0x03},
    {"/VM=7: monochrome text, refused",
     "/VM=7",
     {},
     false,
     false,
     {"mode-set 07", "mode-set 03"},
     0x03},
    {"/VM= with no digits is mode 0",
     "/VM=G",
     {},
     false,
     false,
     {"mode-set 00", "mode-set 03"},
     0x03},
};

TEST(DisplaySelection, Sequences) {
  for (const auto& c : kSelection) {
    SCOPED_TRACE(c.name);
    StartupRig rig(with_modes(c.bios_modes, c.ime));
    rig.p.display.entry_mode = kdj::get_video_mode(rig.p);
    rig.p.option_text = c.option;
    EXPECT_EQ(kdj::select_display_mode(rig.p), c.usable);
    EXPECT_EQ(rig.trace, c.trace);
    EXPECT_EQ(rig.p.screen.display_mode_byte, c.display_mode_byte);
    EXPECT_EQ(rig.out, c.usable ? "" : kMessage7);
    EXPECT_EQ(rig.console, "");
    if (c.usable) {
      EXPECT_TRUE(rig.machine.video.graphics());
    } else {
      EXPECT_EQ(rig.machine.video.get_mode(), 0x03);
    }
  }
}

TEST(DisplaySelection, NoUsableModeClosesTheFilesBeforeMessage7) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", std::string(4096, '\0'));
  StartupRig rig(with_modes({}));
  uint16_t h = 0;
  ASSERT_EQ(rig.machine.dos.open((dir / "F.FNT").string(), pc::Access::read_write, h), 0);
  rig.p.font.handle = h;
  rig.trace.clear();
  EXPECT_FALSE(kdj::select_display_mode(rig.p));
  EXPECT_EQ(rig.machine.dos.open_count(), 0u);
  EXPECT_EQ(rig.trace.back(), "close " + (dir / "F.FNT").string());
  EXPECT_EQ(rig.out, kMessage7);
}

TEST(InputMethod, SavedOnceChangedOnceGivenBackOnce) {
  pc::PcConfig config;
  config.ime_mode = 0x0B;  // bits 2 and 3: 0 and 1 before, 1 and 0 after
  StartupRig rig(config);
  kdj::set_video_mode(rig.p, 0x74, 1);
  kdj::set_video_mode(rig.p, 0x40, 1);
  EXPECT_EQ(rig.machine.ime.mode(), 0x07);
  kdj::set_video_mode(rig.p, 0x03, 0);
  EXPECT_EQ(rig.machine.ime.mode(), 0x0B);
  kdj::set_video_mode(rig.p, 0x03, 0);
  EXPECT_EQ(rig.trace, (Lines{"mode-set 74", "ime-get 0B", "ime-set 07", "mode-set 40",
                              "mode-set 03", "ime-set 0B", "mode-set 03"}));
  EXPECT_EQ(rig.p.display.ime_entry, 0u);
  // Once given back, the next set call finds and changes it again.
  rig.trace.clear();
  kdj::set_video_mode(rig.p, 0x74, 1);
  EXPECT_EQ(rig.trace, (Lines{"mode-set 74", "ime-get 0B", "ime-set 07"}));
}

TEST(InputMethod, LookedForAgainOnEverySetCallWhileAbsent) {
  StartupRig rig(with_modes({0x74}, false));
  kdj::set_video_mode(rig.p, 0x74, 1);
  kdj::set_video_mode(rig.p, 0x74, 1);
  kdj::set_video_mode(rig.p, 0x03, 0);
  EXPECT_EQ(rig.trace, (Lines{"mode-set 74", "mode-set 74", "mode-set 03"}));
  EXPECT_EQ(rig.machine.dos.open_count(), 0u);  // the device is closed after each look
}

TEST(CheckGraphics, JudgesTheCurrentMode) {
  struct Case {
    uint8_t mode;
    bool crtc;
    int16_t expected;
  };
  const Case cases[] = {{0x03, false, 1}, {0x07, false, 1}, {0x00, false, 1}, {0x74, false, 0},
                        {0x40, false, 0}, {0x06, false, 0}, {0x06, true, 0},  {0x12, false, 1}};
  for (const auto& c : cases) {
    StartupRig rig(with_modes({0x74, 0x40, 0x06, 0x12}));
    rig.machine.video.set_mode(c.mode);
    if (c.crtc) kdj::set_video_mode(rig.p, 0x1006, 1);
    EXPECT_EQ(kdj::check_graphics(rig.p), c.expected) << std::hex << int{c.mode};
    if (c.expected == 0) {
      EXPECT_EQ(rig.machine.video.memory[0], 0x01);
    }
  }
}

TEST(HexValue, AmpersandHReading) {
  EXPECT_EQ(kdj::hex_value("74"), 0x74);
  EXPECT_EQ(kdj::hex_value("1006 /X"), 0x1006);
  EXPECT_EQ(kdj::hex_value("6"), 6);
  EXPECT_EQ(kdj::hex_value("4G0"), 4);
  EXPECT_EQ(kdj::hex_value(""), 0);
  EXPECT_EQ(kdj::hex_value(" 74"), 0);  // reading stops at the first other character
  EXPECT_EQ(kdj::hex_value("abcd"), 0xABCD);
  EXPECT_EQ(kdj::hex_value("FFFF"), 0xFFFF);
  EXPECT_EQ(kdj::hex_value("12345", 4), 0x1234);
}

}  // namespace
}  // namespace kdjtest
