// The Japanese input method behind the device MS$KANJI: its entry, function 5, reads and
// sets the mode byte.
#pragma once

#include <array>
#include <cstdint>

#include "pc/trace.h"

namespace pc {

class InputMethod {
 public:
  InputMethod(bool present, uint8_t mode, Trace& trace)
      : present_(present), mode_(mode), trace_(trace) {}
  bool present() const { return present_; }
  uint8_t mode() const { return mode_; }
  // The far address the device's IOCTL read delivers (segment:offset as one 32-bit value).
  uint32_t entry_address() const { return present_ ? 0xC8000100u : 0; }
  // Far call of the entry with a 13-byte parameter block: word 0 the function (5), word 1
  // the mode word (low byte the mode, bit 15 set to set it). The block is updated.
  void call(uint32_t entry, std::array<uint8_t, 13>& block);

 private:
  bool present_;
  uint8_t mode_;
  Trace& trace_;
};

}  // namespace pc
