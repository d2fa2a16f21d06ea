/*
 * Measures elapsed time on the steady clock, so changes to the system time cannot disturb it.
 */
#include "host/clock.h"

namespace host {

uint64_t TickClock::elapsed_ms() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace host
