// The glyph operations run between two keyboard polls and must not allocate: this program
// counts every operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "screen/glyph_ops.h"
#include "screen/keyboard.h"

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

// Every operation once on a side x side pattern; the allocations they made.
long allocations_in_operations(Program& p, int16_t side) {
  const size_t size = static_cast<size_t>((side + 7) / 8 * side);
  Bytes pattern(size, '\x5A'), other(size, '\xA5');
  set_shift_flags(p, 4);
  set_cursor_cell(p, side, side, 5, 7);
  const long before = allocations.load();
  for (int code = 0; code <= 8; ++code)
    transform_glyph(p, pattern, side, side, static_cast<GlyphOperation>(code));
  rotate_square(p, other, pattern, side, side);
  rotate_square(p, pattern, pattern, side, side);
  overlay_glyph(pattern, other);
  dot_at_cursor(p, pattern, side, side, DotAction::toggle);
  draw_magnified(p, pattern, 10, 40, side, side);
  read_shift_flags(p);
  const long made = allocations.load() - before;
  EXPECT_EQ(pattern.size(), size);
  return made;
}

TEST(GlyphOpsAllocation, NoneInTheOperations) {
  pc::Pc machine;
  Program p(machine);
  EXPECT_EQ(allocations_in_operations(p, 24), 0);
}

TEST(GlyphOpsAllocation, NoneAt64DotsEither) {
  pc::Pc machine;
  Program p(machine);
  p.big_glyphs = true;
  p.screen.glyph_buffer.assign(kBigGlyphScratch, 0);
  EXPECT_EQ(allocations_in_operations(p, 64), 0);
}

}  // namespace
}  // namespace kdj
