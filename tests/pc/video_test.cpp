#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"

namespace {

struct TracedPc {
  explicit TracedPc(pc::PcConfig config = {}) : machine(std::move(config)) {
    machine.trace.sink = [this](const std::string& line) { trace.push_back(line); };
  }
  pc::Pc machine;
  std::vector<std::string> trace;
};

bool lit(const std::vector<uint8_t>& pixels, int x, int y) {
  return pixels[y * pc::kScreenWidth + x] != 0;
}

int lit_count(const std::vector<uint8_t>& pixels) {
  int n = 0;
  for (uint8_t p : pixels) n += p != 0;
  return n;
}

}  // namespace

TEST(Video, RefusedModeLeavesPreviousMode) {
  pc::PcConfig config;
  config.video.graphics_modes = {0x40};
  TracedPc t(config);
  pc::Video& v = t.machine.video;
  t.machine.video.set_mode(0x74);
  EXPECT_EQ(v.get_mode(), 3);
  v.set_mode(0x40);
  EXPECT_EQ(v.bios_mode_byte(), 0x40);
  v.memory[5] = 0x81;
  v.set_mode(0x06);  // refused: the memory stays too
  EXPECT_EQ(v.get_mode(), 0x40);
  EXPECT_EQ(v.memory[5], 0x81);
  EXPECT_EQ(t.trace, (std::vector<std::string>{"mode-set 74 refused", "mode-set 40",
                                               "mode-set 06 refused"}));
}

TEST(Video, DefaultModesAndEntryMode) {
  pc::PcConfig config;
  config.video.entry_mode = 0x07;
  pc::Pc machine(config);
  EXPECT_EQ(machine.video.get_mode(), 0x07);
  EXPECT_TRUE(machine.video.text_mode());
  for (uint8_t mode : {0x74, 0x40, 0x06}) {
    machine.video.set_mode(mode);
    EXPECT_EQ(machine.video.get_mode(), mode);
    EXPECT_TRUE(machine.video.graphics());
  }
  machine.video.set_mode(0x13);
  EXPECT_EQ(machine.video.get_mode(), 0x06);
  machine.video.set_mode(0x07);  // back to the mode found at entry
  EXPECT_EQ(machine.video.get_mode(), 0x07);
}

TEST(Video, NoGraphicsModes) {
  pc::PcConfig config;
  config.video.graphics_modes = {};
  pc::Pc machine(config);
  for (uint8_t mode : {0x74, 0x40, 0x06}) {
    machine.video.set_mode(mode);
    EXPECT_EQ(machine.video.get_mode(), 3);
  }
  machine.video.write_dot(0, 0, 1);  // text mode: no bitmap to draw into
  EXPECT_EQ(machine.video.memory[0], 0);
}

TEST(Video, SetModeClearsMemoryAndController) {
  pc::Pc machine;
  pc::Video& v = machine.video;
  v.set_mode(0x06);
  v.crtc_out(0x3D4, 0xC017);
  v.crtc_out(0x3D4, 0x0309);
  v.memory.fill(0xFF);
  v.set_mode(0x06);
  EXPECT_EQ(v.crtc_register(0x17), 0);
  EXPECT_EQ(v.crtc_register(0x09), 0);
  EXPECT_FALSE(v.four_bank_400());
  for (uint8_t b : v.memory) ASSERT_EQ(b, 0);
}

// 640 x 400 modes: pixel row y comes from bank y mod 4, line y \ 4 of 80 bytes.
TEST(Video, FourBankLayout) {
  for (uint8_t mode : {0x74, 0x40}) {
    pc::Pc machine;
    pc::Video& v = machine.video;
    v.set_mode(mode);
    struct Dot {
      int x, y;
      size_t offset;
      uint8_t mask;
    };
    for (Dot d : {Dot{0, 0, 0x0000, 0x80}, Dot{7, 1, 0x2000, 0x01}, Dot{8, 2, 0x4001, 0x80},
                  Dot{639, 3, 0x6000 + 79, 0x01}, Dot{3, 4, 80, 0x10},
                  Dot{100, 399, 0x6000 + 80 * 99 + 12, 0x08}}) {
      v.memory.fill(0);
      v.write_dot(static_cast<uint16_t>(d.x), static_cast<uint16_t>(d.y), 1);
      EXPECT_EQ(v.memory[d.offset], d.mask) << d.x << "," << d.y;
      EXPECT_EQ(v.read_dot(static_cast<uint16_t>(d.x), static_cast<uint16_t>(d.y)), 1);
      std::vector<uint8_t> pixels;
      v.render(pixels);
      ASSERT_EQ(pixels.size(), static_cast<size_t>(640 * 400));
      EXPECT_TRUE(lit(pixels, d.x, d.y));
      EXPECT_EQ(lit_count(pixels), 1);
    }
  }
}

TEST(Video, DotColoursSetClearAndXor) {
  pc::Pc machine;
  pc::Video& v = machine.video;
  v.set_mode(0x74);
  v.write_dot(10, 10, 1);
  EXPECT_EQ(v.read_dot(10, 10), 1);
  v.write_dot(10, 10, 0x81);  // XOR
  EXPECT_EQ(v.read_dot(10, 10), 0);
  v.write_dot(10, 10, 0x81);
  EXPECT_EQ(v.read_dot(10, 10), 1);
  v.write_dot(10, 10, 0);
  EXPECT_EQ(v.read_dot(10, 10), 0);
  v.write_dot(640, 0, 1);  // off the screen: nothing
  v.write_dot(0, 400, 1);
  for (uint8_t b : v.memory) ASSERT_EQ(b, 0);
}

// Mode 6 is a CGA screen of 200 lines, each shown twice, until the controller is set up
// for 400 lines (registers 17h = C0h and 09h = 03h); then it shows the four-bank layout.
TEST(Video, Mode6With200And400Lines) {
  TracedPc t;
  pc::Video& v = t.machine.video;
  v.set_mode(0x06);
  EXPECT_FALSE(v.four_bank_400());
  v.memory[0x2000 + 80 * 3] = 0x80;  // bank 1, line 3: CGA row 7
  std::vector<uint8_t> pixels;
  v.render(pixels);
  EXPECT_TRUE(lit(pixels, 0, 14));
  EXPECT_TRUE(lit(pixels, 0, 15));
  EXPECT_EQ(lit_count(pixels), 2);
  EXPECT_EQ(v.read_dot(0, 7), 1);
  v.write_dot(5, 199, 1);  // bank 1, line 99
  EXPECT_EQ(v.memory[0x2000 + 80 * 99], 0x04);
  v.write_dot(5, 200, 1);  // below the 200 lines
  v.memory[0x2000 + 80 * 99] = 0;

  v.crtc_out(0x3D4, 0xC017);
  EXPECT_FALSE(v.four_bank_400());  // one register alone is not enough
  v.crtc_out(0x3D4, 0x0309);
  EXPECT_TRUE(v.four_bank_400());
  v.render(pixels);
  EXPECT_TRUE(lit(pixels, 0, 13));  // bank 1, line 3: row 4 x 3 + 1
  EXPECT_EQ(lit_count(pixels), 1);
  v.write_dot(1, 399, 1);
  EXPECT_EQ(v.memory[0x6000 + 80 * 99], 0x40);
  EXPECT_EQ(t.trace, (std::vector<std::string>{"mode-set 06", "crtc 17 C0", "crtc 09 03"}));
}

TEST(Video, ControllerPortAndCursorShape) {
  TracedPc t;
  pc::Video& v = t.machine.video;
  v.crtc_out(0x3D5, 0xC017);  // only the index port takes index and value together
  EXPECT_EQ(v.crtc_register(0x17), 0);
  v.set_cursor_shape(0x20, 0x00);
  EXPECT_EQ(v.cursor_start(), 0x20);
  EXPECT_EQ(v.cursor_end(), 0x00);
  EXPECT_EQ(v.query_virtual_screen(0x1234, 0), 0x1234);
  EXPECT_EQ(t.trace, (std::vector<std::string>{"cursor 20 00"}));
}

TEST(Video, TextModeRendersBlank) {
  pc::Pc machine;
  machine.video.memory.fill(0xFF);
  std::vector<uint8_t> pixels;
  machine.video.render(pixels);
  EXPECT_EQ(lit_count(pixels), 0);
}
