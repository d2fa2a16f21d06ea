// The text screen of the PC as the window shows it: what the program wrote since the last
// switch to a text mode, 80 columns by 25 lines in the font driver's 8 x 16 and 16 x 16
// glyphs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/font_driver.h"

namespace desktop {

class TextScreen {
 public:
  static constexpr int kColumns = 80, kRows = 25;

  void clear();
  // Shift-JIS text: CR, LF and tabs move the cursor; a line past the last scrolls the screen.
  void write(const std::string& sjis);
  bool changed() const { return changed_; }
  // The screen as 640 x 400 pixels, nonzero lit; clears changed().
  std::vector<uint8_t> render(pc::FontDriver& fonts);

 private:
  void new_line();
  void put(uint16_t code, int cells);

  std::vector<std::vector<uint16_t>> lines_;  // codes, a double-byte code in its first cell
  int row_ = 0, column_ = 0;
  uint8_t lead_ = 0;  // a lead byte waiting for its trail byte
  bool changed_ = true;
};

}  // namespace desktop
