#include "support/screen.h"

#include <cstdio>

namespace kdjtest {

uint8_t screen_byte(Memory memory, int column, int row) {
  return memory[screen_offset(column, row)];
}

bool screen_dot(Memory memory, int x, int y) {
  return (screen_byte(memory, x / 8, y) >> (7 - x % 8)) & 1;
}

std::vector<uint8_t> screen_rect(Memory memory, int column, int row, int columns, int rows) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(columns) * rows);
  for (int y = row; y < row + rows; ++y) {
    for (int x = column; x < column + columns; ++x) out.push_back(screen_byte(memory, x, y));
  }
  return out;
}

std::string screen_rect_string(Memory memory, int column, int row, int columns, int rows) {
  auto bytes = screen_rect(memory, column, row, columns, rows);
  return {bytes.begin(), bytes.end()};
}

bool rect_is(Memory memory, int column, int row, int columns, int rows, uint8_t value) {
  for (uint8_t b : screen_rect(memory, column, row, columns, rows)) {
    if (b != value) return false;
  }
  return true;
}

std::string rect_diff(Memory a, Memory b, int column, int row, int columns, int rows) {
  for (int y = row; y < row + rows; ++y) {
    for (int x = column; x < column + columns; ++x) {
      uint8_t va = screen_byte(a, x, y), vb = screen_byte(b, x, y);
      if (va != vb) {
        char text[80];
        std::snprintf(text, sizeof text, "column %d row %d: %02X vs %02X", x, y, va, vb);
        return text;
      }
    }
  }
  return {};
}

std::string rect_picture(Memory memory, int column, int row, int columns, int rows) {
  std::string out;
  for (int y = row; y < row + rows; ++y) {
    for (int x = column; x < column + columns; ++x) {
      uint8_t v = screen_byte(memory, x, y);
      for (int bit = 7; bit >= 0; --bit) out.push_back((v >> bit) & 1 ? '#' : '.');
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace kdjtest
