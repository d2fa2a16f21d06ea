#include "pc/video.h"

#include <algorithm>

#include "pc/trace.h"

namespace pc {

namespace {

bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}

}  // namespace

Video::Video(VideoConfig config, Trace& trace)
    : config_(std::move(config)), trace_(trace), mode_(config_.entry_mode) {}

bool Video::supports(uint8_t mode) const {
  return mode == config_.entry_mode || is_text_mode(mode) ||
         std::find(config_.graphics_modes.begin(), config_.graphics_modes.end(), mode) !=
             config_.graphics_modes.end();
}

void Video::set_mode(uint8_t mode) {
  if (!supports(mode)) {
    trace_.line("mode-set " + Trace::hex(mode) + " refused");
    return;
  }
  trace_.line("mode-set " + Trace::hex(mode));
  mode_ = mode;
  memory.fill(0);
  crtc_.fill(0);
  cursor_start_ = 6;
  cursor_end_ = 7;
  ++mode_generation_;
  if (on_mode_set) on_mode_set(mode);
}

void Video::set_cursor_shape(uint8_t start, uint8_t end) {
  trace_.line("cursor " + Trace::hex(start) + " " + Trace::hex(end));
  cursor_start_ = start;
  cursor_end_ = end;
}

bool Video::graphics() const {
  return !is_text_mode(mode_);
}

bool Video::four_bank_400() const {
  if (!graphics()) return false;
  if (mode_ == 6) return crtc_[0x17] == 0xC0 && crtc_[0x09] == 0x03;
  return true;
}

void Video::write_dot(uint16_t x, uint16_t y, uint8_t colour) {
  if (!graphics() || x >= kScreenWidth) return;
  uint32_t offset;
  if (four_bank_400()) {
    if (y >= kScreenHeight) return;
    offset = 0x2000u * (y % 4) + 80u * (y / 4) + x / 8;
  } else {
    if (y >= kScreenHeight / 2) return;
    offset = 0x2000u * (y % 2) + 80u * (y / 2) + x / 8;
  }
  uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
  if (colour & 0x80) {
    memory[offset] ^= (colour & 1) ? mask : 0;
  } else if (colour & 1) {
    memory[offset] |= mask;
  } else {
    memory[offset] &= static_cast<uint8_t>(~mask);
  }
}

uint8_t Video::read_dot(uint16_t x, uint16_t y) const {
  if (!graphics() || x >= kScreenWidth) return 0;
  uint32_t offset;
  if (four_bank_400()) {
    if (y >= kScreenHeight) return 0;
    offset = 0x2000u * (y % 4) + 80u * (y / 4) + x / 8;
  } else {
    if (y >= kScreenHeight / 2) return 0;
    offset = 0x2000u * (y % 2) + 80u * (y / 2) + x / 8;
  }
  return (memory[offset] >> (7 - x % 8)) & 1;
}

uint16_t Video::query_virtual_screen(uint16_t es, uint16_t) const {
  return es;
}

void Video::crtc_out(uint16_t port, uint16_t value) {
  if (port != 0x3D4) return;
  uint8_t index = value & 0xFF;
  uint8_t data = value >> 8;
  trace_.line("crtc " + Trace::hex(index) + " " + Trace::hex(data));
  crtc_index_ = index & 0x1F;
  crtc_[crtc_index_] = data;
}

void Video::render(std::vector<uint8_t>& pixels) const {
  pixels.assign(kScreenWidth * kScreenHeight, 0);
  if (!graphics()) return;
  for (int y = 0; y < kScreenHeight; ++y) render_row(y, pixels.data() + y * kScreenWidth);
}

uint32_t Video::row_address(int y) const {
  if (four_bank_400()) return 0x2000u * (y % 4) + 80u * (y / 4);
  int shown = y / 2;  // 200 lines, each shown twice
  return 0x2000u * (shown % 2) + 80u * (shown / 2);
}

void Video::render_row(int y, uint8_t* pixels) const {
  const uint8_t* line = memory.data() + row_address(y);
  for (int x = 0; x < kScreenWidth; ++x) pixels[x] = (line[x / 8] >> (7 - x % 8)) & 1;
}

}  // namespace pc
