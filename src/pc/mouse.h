// The mouse driver (INT 33h): reset, button status and motion counters in mickeys.
#pragma once

#include <cstdint>

namespace pc {

class Mouse {
 public:
  explicit Mouse(bool present) : present_(present) {}
  // Host side.
  void move(int dx, int dy) {
    dx_ = add(dx_, dx);
    dy_ = add(dy_, dy);
  }
  void set_left(bool down) { buttons_ = down ? (buttons_ | 1) : (buttons_ & ~1); }
  bool present() const { return present_; }

  // INT 33h AX=0000h: FFFFh when a mouse is installed, 0 when not.
  uint16_t reset() {
    dx_ = dy_ = 0;
    return present_ ? 0xFFFF : 0;
  }
  // AX=0003h: button bits (bit 0 left, bit 1 right).
  uint16_t buttons() const { return present_ ? buttons_ : 0; }
  // AX=000Bh: motion since the last call.
  void motion(int16_t& dx, int16_t& dy) {
    dx = present_ ? dx_ : 0;
    dy = present_ ? dy_ : 0;
    dx_ = dy_ = 0;
  }

 private:
  // The counters are 16 bits wide and stop at their limits: a long motion never turns into
  // one the other way.
  static int16_t add(int16_t counter, int by) {
    const int64_t sum = int64_t{counter} + by;
    return static_cast<int16_t>(sum > INT16_MAX ? INT16_MAX : sum < INT16_MIN ? INT16_MIN : sum);
  }

  bool present_;
  uint16_t buttons_ = 0;
  int16_t dx_ = 0, dy_ = 0;
};

}  // namespace pc
