#include <gtest/gtest.h>

#include "pc/pc.h"

TEST(Video, RefusedModeLeavesPreviousMode) {
  pc::PcConfig config;
  config.video.graphics_modes = {0x40};
  pc::Pc machine(config);
  machine.video.set_mode(0x74);
  EXPECT_EQ(machine.video.get_mode(), 3);
  machine.video.set_mode(0x40);
  EXPECT_EQ(machine.video.bios_mode_byte(), 0x40);
}
