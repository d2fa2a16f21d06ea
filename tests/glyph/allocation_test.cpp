// The glyph operations run between two keyboard polls and must not allocate: this program
// counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "screen/glyph_ops.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  ++allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace kdj {
namespace {

TEST(GlyphOpsAllocation, NoneInTheOperations) {
  pc::Pc machine;
  Program p(machine);
  Bytes pattern(72, '\x5A'), other(72, '\xA5');
  set_shift_flags(p, 4);
  set_cursor_cell(p, 24, 24, 5, 7);
  const long before = allocations.load();
  for (int code = 0; code <= 8; ++code)
    transform_glyph(p, pattern, 24, 24, static_cast<GlyphOperation>(code));
  rotate_square(p, other, pattern, 24, 24);
  rotate_square(p, pattern, pattern, 24, 24);
  overlay_glyph(pattern, other);
  dot_at_cursor(p, pattern, 24, 24, DotAction::toggle);
  draw_magnified(p, pattern, 10, 40, 24, 24);
  read_shift_flags(p);
  EXPECT_EQ(allocations.load() - before, 0);
  EXPECT_EQ(pattern.size(), 72u);
}

}  // namespace
}  // namespace kdj
