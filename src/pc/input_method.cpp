#include "pc/input_method.h"

namespace pc {

void InputMethod::call(uint32_t entry, std::array<uint8_t, 13>& block) {
  if (!present_ || entry != entry_address()) return;
  uint16_t function = block[0] | (block[1] << 8);
  if (function != 5) return;
  if (block[3] & 0x80) {
    mode_ = block[2];
    trace_.line("ime-set " + Trace::hex(mode_));
  } else {
    block[2] = mode_;
    trace_.line("ime-get " + Trace::hex(mode_));
  }
}

}  // namespace pc
