// Test-side helpers for the dot editor: an independent model of glyph patterns, readers of
// the editor's screen, and an in-process editor on a bare program.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor/dot_editor.h"
#include "editor/menus.h"
#include "screen/font_driver_interface.h"
#include "screen/keys.h"
#include "support/screen.h"
#include "support/screens.h"

namespace kdjtest {

// A glyph pattern addressed by dots, independent of the program's glyph operations.
struct Glyph {
  int w = 0, h = 0;
  std::string bytes;

  Glyph(int width, int height, std::string b = {}) : w(width), h(height), bytes(std::move(b)) {
    bytes.resize(stride() * h, '\0');
  }
  int stride() const { return (w + 7) / 8; }
  bool dot(int x, int y) const {
    return (static_cast<uint8_t>(bytes[y * stride() + x / 8]) >> (7 - x % 8)) & 1;
  }
  void set(int x, int y, bool on) {
    char& b = bytes[y * stride() + x / 8];
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
    b = static_cast<char>(on ? (b | mask) : (b & ~mask));
  }
  void toggle(int x, int y) { set(x, y, !dot(x, y)); }
  // Dot by dot: spare bits come out 0.
  template <typename F>
  Glyph remap(F from) const {
    Glyph g(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        auto [sx, sy] = from(x, y);
        g.set(x, y, dot(sx, sy));
      }
    return g;
  }
  Glyph inverted() const {
    Glyph g(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) g.set(x, y, !dot(x, y));
    return g;
  }
  // Quarter turn clockwise (square only): new (c, r) = old (r, h - 1 - c).
  Glyph turned() const {
    return remap([&](int c, int r) { return std::pair{r, h - 1 - c}; });
  }
  Glyph half_turned() const {
    return remap([&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
  }
  Glyph ored(const Glyph& o) const {
    Glyph g = *this;
    for (size_t i = 0; i < bytes.size(); ++i) g.bytes[i] = static_cast<char>(bytes[i] | o.bytes[i]);
    return g;
  }
};

// The pattern shown by a magnifier at (column, row): the first line of every cell is FEh for a
// set dot and 00h for a clear one, with or without the cursor mark.
inline Glyph magnified_pattern(Memory m, int column, int row, int w, int h) {
  Glyph g(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) g.set(x, y, screen_byte(m, column + x, row + 8 * y) == 0xFE);
  return g;
}

// The bytes of an actual-size glyph at (column, row).
inline std::string preview_bytes(Memory m, int column, int row, int w, int h) {
  const int stride = (w + 7) / 8;
  std::string s;
  for (int y = 0; y < h; ++y)
    for (int b = 0; b < stride; ++b)
      s.push_back(static_cast<char>(screen_byte(m, column + b, row + y)));
  return s;
}

inline std::vector<uint8_t> cell(Memory m, int column, int row) {
  return screen_rect(m, column, row, 1, 8);
}

// Cell images of the magnifier.
inline const std::vector<uint8_t> kClearCell = {0, 0, 0, 0x10, 0, 0, 0, 0};
inline const std::vector<uint8_t> kSetCell = {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0};
inline const std::vector<uint8_t> kCursorClearCell = {0, 0x18, 0x18, 0x7E, 0x7E, 0x18, 0x18, 0};
inline const std::vector<uint8_t> kCursorSetCell = {0xFE, 0xE6, 0xE6, 0x80, 0x80, 0xE6, 0xE6, 0};

// Where the edit magnifier shows the cursor mark: 0-based (x, y), or (-1, -1).
inline std::pair<int, int> cursor_cell(Memory m, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto c = cell(m, 10 + x, 64 + 8 * y);
      if (c == kCursorClearCell || c == kCursorSetCell) return {x, y};
    }
  return {-1, -1};
}

inline Glyph edit_shown(Memory m, int w, int h) {
  return magnified_pattern(m, 10, 64, w, h);
}

// A bare program with a font description but no file, for the editor's screen and menus.
// Keys are fed one step at a time whenever the program finds the keyboard empty; a step may
// instead take a snapshot of video memory. When the steps run out the program is powered off.
struct BareEditor {
  pc::Pc machine{screen_config()};
  kdj::Program p{machine};
  std::deque<std::function<void()>> steps;
  std::vector<std::vector<uint8_t>> snapshots;

  BareEditor(int w, int h, int code_type = 1) {
    auto& f = p.font;
    f.glyph_width = static_cast<int16_t>(w);
    f.glyph_height = static_cast<int16_t>(h);
    f.code_type = static_cast<int16_t>(code_type);
    f.bytes_per_glyph = static_cast<int16_t>((w + 7) / 8 * h);
    f.header_length = code_type ? 22 : 17;
    f.page_start = code_type ? std::vector<uint16_t>{0x8140} : std::vector<uint16_t>{0, 0x80};
    f.page_size = code_type ? std::vector<uint16_t>{189} : std::vector<uint16_t>{128, 128};
    f.page_total = static_cast<int32_t>(f.page_start.size());
    kdj::init_font_driver(p);
    p.screen.mouse_present = 1;
    kdj::read_menu_table(p);
    p.edit_pattern = p.reference_pattern = p.current.stored_pattern =
        std::string(f.bytes_per_glyph, '\0');
    machine.keyboard.on_empty = [this](bool) {
      while (!steps.empty() && machine.keyboard.empty()) {
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
      }
      if (machine.keyboard.empty()) throw pc::PowerOff{};
    };
  }
  BareEditor& keys(std::initializer_list<std::string> ks) {
    for (const auto& k : ks) steps.push_back([this, k] { machine.keyboard.push(k); });
    return *this;
  }
  BareEditor& snapshot() {
    steps.push_back([this] {
      snapshots.emplace_back(machine.video.memory.begin(), machine.video.memory.end());
    });
    return *this;
  }
  // Runs the editor until it leaves (true) or the steps run out (false).
  bool run() {
    try {
      kdj::run_dot_editor(p);
      return true;
    } catch (const pc::PowerOff&) {
      return false;
    }
  }
  Memory screen() const { return machine.video.memory; }
};

namespace key = kdj::key;

}  // namespace kdjtest
