// Video memory at B800h, the video BIOS (INT 10h) and the CRT controller.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

class Trace;

constexpr size_t kVideoMemorySize = 0x8000;  // 32 KiB at segment B800h
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 400;

struct VideoConfig {
  std::vector<uint8_t> graphics_modes{0x74, 0x40, 0x06};  // modes the BIOS supports
  uint8_t entry_mode = 0x03;                              // text mode found at entry
};

class Video {
 public:
  Video(VideoConfig config, Trace& trace);

  // B800:0000 .. B800:7FFF. The system stores bytes straight into it.
  std::array<uint8_t, kVideoMemorySize> memory{};

  // INT 10h AH=00h. An unsupported mode leaves the previous mode in place.
  void set_mode(uint8_t mode);
  // INT 10h AH=0Fh.
  uint8_t get_mode() const { return mode_; }
  // BIOS data area 0040h:0049h.
  uint8_t bios_mode_byte() const { return mode_; }
  // INT 10h AH=01h.
  void set_cursor_shape(uint8_t start, uint8_t end);
  // INT 10h AX=0C01h.. (write dot) and AH=0Dh (read dot).
  void write_dot(uint16_t x, uint16_t y, uint8_t colour);
  uint8_t read_dot(uint16_t x, uint16_t y) const;
  // INT 10h AH=FEh with ES:DI; returns ES afterwards. This PC has no DOS/V virtual screen.
  uint16_t query_virtual_screen(uint16_t es, uint16_t di) const;
  // OUT 3D4h, AX: index in the low byte, value in the high byte.
  void crtc_out(uint16_t port, uint16_t value);

  bool graphics() const;       // the current mode shows B800h as a bitmap
  bool four_bank_400() const;  // 640 x 400 from four banks (74h, 40h, or 6 reprogrammed)
  bool text_mode() const { return !graphics(); }
  bool supports(uint8_t mode) const;
  uint8_t crtc_register(uint8_t index) const { return crtc_[index & 0x1F]; }
  uint8_t cursor_start() const { return cursor_start_; }
  uint8_t cursor_end() const { return cursor_end_; }

  // The screen as the current mode shows it: 640 x 400 pixels, true for a lit pixel.
  // Mode 6 without the controller writes shows 200 lines, each doubled.
  void render(std::vector<uint8_t>& pixels) const;
  // In a graphics mode: where screen row y's 80 bytes are in memory, and the row as render()
  // shows it (kScreenWidth pixels), for a front-end that draws only the rows that changed.
  uint32_t row_address(int y) const;
  void render_row(int y, uint8_t* pixels) const;
  // Counts mode sets, so a front-end can tell a mode change from a memory change.
  uint32_t mode_generation() const { return mode_generation_; }

  std::function<void(uint8_t mode)> on_mode_set;  // host hook (window open / close)

 private:
  VideoConfig config_;
  Trace& trace_;
  uint8_t mode_;
  std::array<uint8_t, 32> crtc_{};
  uint8_t crtc_index_ = 0;
  uint8_t cursor_start_ = 6, cursor_end_ = 7;
  uint32_t mode_generation_ = 0;
};

}  // namespace pc
