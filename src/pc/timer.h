// The BIOS timer tick count 0040h:006Ch (18.2 ticks a second).
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

class Timer {
 public:
  uint32_t ticks() const { return source ? source() : ticks_; }
  void advance(uint32_t n) { ticks_ += n; }
  std::function<uint32_t()> source;  // a host clock; unset: the count moves only by advance()

 private:
  uint32_t ticks_ = 0;
};

}  // namespace pc
