#include "startup/display_mode.h"

#include "startup/messages.h"

namespace kdj {

namespace {

constexpr uint16_t kReprogrammedMode6 = 0x1006;
constexpr uint16_t kCrtcIndexPort = 0x3D4;
constexpr uint16_t kVideoSegment = 0xB800;
constexpr uint16_t kImeModeFunction = 5;
constexpr uint8_t kImeSetBit = 0x80;  // bit 15 of the mode word

// The input method's entry from the device's control data; 0 when there is none.
uint32_t find_input_method(Program& p) {
  uint16_t handle = 0;
  if (p.pc.dos.open("MS$KANJI", pc::Access::read, handle) != 0) return 0;
  uint8_t data[4] = {};
  uint16_t got = 0;
  const int e = p.pc.dos.ioctl_read(handle, data, 4, got);
  p.pc.dos.close(handle);
  if (e != 0 || got != 4) return 0;
  return data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
}

void call_input_method(Program& p) {
  p.pc.ime.call(p.display.ime_entry, p.display.ime_block);
}

}  // namespace

uint8_t get_video_mode(Program& p) {
  return p.pc.video.get_mode();
}

void set_video_mode(Program& p, uint16_t mode_word, int16_t flag) {
  auto& d = p.display;
  p.screen.display_mode_byte = static_cast<uint8_t>(mode_word & 0xFF);
  p.pc.video.set_mode(static_cast<uint8_t>(mode_word & 0xFF));
  if (flag == 0) {
    if (d.ime_entry != 0) {
      d.ime_block[2] = d.saved_ime_mode;
      call_input_method(p);
      d.ime_entry = 0;
    }
    return;
  }
  // Only the first set call that finds the input method saves and changes its mode.
  if (d.ime_entry == 0) {
    d.ime_entry = find_input_method(p);
    if (d.ime_entry != 0) {
      d.ime_block[0] = kImeModeFunction & 0xFF;
      d.ime_block[1] = kImeModeFunction >> 8;
      d.ime_block[3] &= static_cast<uint8_t>(~kImeSetBit);
      call_input_method(p);
      d.saved_ime_mode = d.ime_block[2];
      d.ime_block[2] = static_cast<uint8_t>((d.saved_ime_mode & 0xF3) | 0x04);
      d.ime_block[3] |= kImeSetBit;
      call_input_method(p);
    }
  }
  if (mode_word == kReprogrammedMode6) {
    // 400 lines from the four banks: address bits 13 and 14 from the row scan counter, four
    // scan lines per character row. The emulated controller needs no pause between writes.
    p.pc.video.crtc_out(kCrtcIndexPort, 0xC017);
    p.pc.video.crtc_out(kCrtcIndexPort, 0x0309);
    p.screen.display_mode_byte = 0x40;
  }
}

int16_t check_graphics(Program& p) {
  auto& v = p.pc.video;
  const uint8_t mode = v.bios_mode_byte();
  if (mode == 7 || mode <= 2) return 1;
  if (mode != 6 && mode <= 0x13) {
    // A DOS/V virtual screen moves ES off B800h; without one these modes are text or low
    // resolution.
    if (v.query_virtual_screen(kVideoSegment, 0) == kVideoSegment) return 1;
  }
  v.write_dot(0, 0, 1);
  if (v.read_dot(0, 0) != 1) return 1;
  v.memory[0] = 0x01;
  return static_cast<int16_t>(v.memory[0] ^ 0x01);
}

uint16_t hex_value(const Bytes& text, size_t max_digits) {
  uint32_t value = 0;
  for (size_t i = 0; i < text.size() && i < max_digits; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return static_cast<uint16_t>(value & 0xFFFF);
}

bool select_display_mode(Program& p) {
  const Bytes& option = p.option_text;
  if (option.find("-VM=") != Bytes::npos || option.find("/VM=") != Bytes::npos) {
    set_video_mode(p, hex_value(option.substr(option.find("VM=") + 3)), 1);
  } else {
    set_video_mode(p, 0x74, 1);
    if (check_graphics(p) != 0) set_video_mode(p, 0x40, 1);
    if (check_graphics(p) != 0) set_video_mode(p, kReprogrammedMode6, 1);
  }
  if (check_graphics(p) == 0) return true;
  set_video_mode(p, p.display.entry_mode, 0);
  p.pc.dos.close_all();
  p.font.handle = 0;
  show_message(p, 7);
  return false;
}

}  // namespace kdj
