// An in-process program on its own emulated PC, fed keys one at a time as it reads them,
// with the video memory kept at every key request.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "screen/text_output.h"
#include "startup/program.h"
#include "support/screen.h"

namespace kdjtest {

using Screen = std::array<uint8_t, pc::kVideoMemorySize>;

struct Rig {
  pc::Pc machine;
  kdj::Program p{machine};
  std::deque<std::string> keys;
  std::vector<Screen> at_key;  // the screen each time the program found no key waiting
  int reads_without_key = 0;

  Rig() {
    machine.keyboard.on_empty = [this](bool) {
      at_key.push_back(machine.video.memory);
      if (keys.empty()) {
        // A loop that keeps polling without keys would never end the test.
        if (++reads_without_key > 100000) throw pc::PowerOff{};
        return;
      }
      reads_without_key = 0;
      machine.keyboard.push(keys.front());
      keys.pop_front();
    };
  }
  void type(std::initializer_list<std::string> k) { keys.insert(keys.end(), k); }
  Memory screen() const { return machine.video.memory; }
};

// Keys as the keyboard delivers them.
inline const std::string kEnter = "\r", kEsc = "\x1b", kTab = "\t";
inline const std::string kUp("\0H", 2), kDown("\0P", 2), kLeft("\0K", 2), kRight("\0M", 2);
inline const std::string kPgUp("\0I", 2), kPgDn("\0Q", 2), kHome("\0G", 2), kEnd("\0O", 2);
inline const std::string kF1("\0;", 2), kF2("\0<", 2), kF3("\0=", 2);

// The bytes that draw_text leaves in its cells: the text drawn on a blank screen of a
// program of its own, cut out as the rectangle the text covers (one byte column per byte).
inline std::vector<uint8_t> text_cells(const std::string& text, int column, int row,
                                       int attribute) {
  static pc::Pc scratch_pc;
  static kdj::Program scratch(scratch_pc);
  scratch_pc.video.memory.fill(0);
  kdj::draw_text(scratch, text, static_cast<int16_t>(column), static_cast<int16_t>(row),
                 static_cast<int16_t>(attribute));
  return screen_rect(scratch_pc.video.memory, column, row & ~3, static_cast<int>(text.size()), 16);
}

// Whether the screen shows the text there, exactly as draw_text draws it (a text that draws
// no dot at all proves nothing and does not count as shown).
inline bool shows_text(Memory screen, const std::string& text, int column, int row, int attribute) {
  const std::vector<uint8_t> expected = text_cells(text, column, row, attribute);
  bool any = false;
  for (uint8_t b : expected) any = any || b != 0;
  return any &&
         screen_rect(screen, column, row & ~3, static_cast<int>(text.size()), 16) == expected;
}

}  // namespace kdjtest
