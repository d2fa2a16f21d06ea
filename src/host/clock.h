// The BIOS timer tick count as a front-end's clock drives it: 18.2 ticks a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace host {

// The count `ms` milliseconds after the start.
constexpr uint32_t ticks_at(uint64_t ms) {
  return static_cast<uint32_t>(ms * 182 / 10000);
}

// The first millisecond after the start at which the count is `ticks`.
constexpr uint64_t ms_at(uint64_t ticks) {
  return (ticks * 10000 + 181) / 182;
}

// Counts from the moment it is made.
class TickClock {
 public:
  uint64_t elapsed_ms() const;
  uint32_t ticks() const { return ticks_at(elapsed_ms()); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace host
