#include "pc/mouse.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// The motion counters add up the host's moves as 16-bit counters that stop at their limits:
// however large the moves, a motion never wraps round to the other direction.
TEST(Mouse, MotionCountersSaturate) {
  struct Case {
    std::vector<int> moves;
    int16_t expected;
  };
  const Case cases[] = {
      {{5, -3}, 2},
      {{32767}, 32767},
      {{32767, 1}, 32767},
      {{-32768, -1}, -32768},
      {{32767, INT_MAX - 1}, 32767},
      {{INT_MAX, INT_MAX, INT_MAX}, 32767},
      {{INT_MIN, INT_MIN}, -32768},
      {{INT_MAX, 100, -40}, 32727},  // the counter stopped at its limit, then came back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    pc::Mouse mouse(true);
    for (int m : c.moves) mouse.move(m, 7);
    int16_t dx = 0, dy = 0;
    mouse.motion(dx, dy);
    EXPECT_EQ(dx, c.expected);
    EXPECT_EQ(dy, static_cast<int16_t>(7 * c.moves.size()));
    mouse.motion(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
  }
}

}  // namespace
