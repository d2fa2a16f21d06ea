// Helpers on a 32 KiB video memory dump (or pc::Video::memory) in the four-bank layout:
// byte column x (0..79) of pixel row y (0..399) is at 0x2000 * (y % 4) + 80 * (y / 4) + x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kdjtest {

using Memory = std::span<const uint8_t>;

constexpr size_t screen_offset(int column, int row) {
  return 0x2000u * (row % 4) + 80u * (row / 4) + column;
}
uint8_t screen_byte(Memory memory, int column, int row);
bool screen_dot(Memory memory, int x, int y);  // pixel x 0..639, y 0..399
// The bytes of a rectangle, row by row (rows pixel rows of columns bytes each).
std::vector<uint8_t> screen_rect(Memory memory, int column, int row, int columns, int rows);
std::string screen_rect_string(Memory memory, int column, int row, int columns, int rows);
// True when every byte of the rectangle is `value`.
bool rect_is(Memory memory, int column, int row, int columns, int rows, uint8_t value = 0);
// Empty when the rectangles agree; else the first differing byte's position and values.
std::string rect_diff(Memory a, Memory b, int column, int row, int columns, int rows);
// The rectangle as text, one line per pixel row, '#' for a set bit, '.' for a clear one.
std::string rect_picture(Memory memory, int column, int row, int columns, int rows);

// On a rendered screen (640 * 400 values, as ReplayResult::pbm_pixels gives).
inline bool pixel(const std::vector<uint8_t>& pixels, int x, int y) {
  return pixels.at(static_cast<size_t>(y) * 640 + x) != 0;
}

}  // namespace kdjtest
