#include "big_support.h"

#include <cstdio>
#include <sstream>

namespace kdjtest {

std::string framed_glyph(uint16_t code, int w, int h) {
  Glyph g(w, h);
  for (int x = 0; x < w; ++x) {
    g.set(x, 0, true);
    g.set(x, h - 1, true);
    g.set(x, code * 3 % h, true);
  }
  for (int y = 0; y < h; ++y) {
    g.set(0, y, true);
    g.set(w - 1, y, true);
    g.set(y * w / h, y, true);
  }
  return g.bytes;
}

namespace {

struct Images {
  std::vector<std::string> set, clear, cursor_set, cursor_clear;
};

// A set dot is a block with its cell's last column and row clear, a clear dot one pixel at
// the block's middle; the cursor a plus (cut out of a set dot's block), or in the cells of 3
// and 4 pixels the whole cell reversed.
const Images& images(int c) {
  static const Images k3{
      {"##.", "##.", "..."}, {"#..", "...", "..."}, {"..#", "..#", "###"}, {".##", "###", "###"}};
  static const Images k4{{"###.", "###.", "###.", "...."},
                         {"....", ".#..", "....", "...."},
                         {"...#", "...#", "...#", "####"},
                         {"####", "#.##", "####", "####"}};
  static const Images k5{{"####.", "####.", "####.", "####.", "....."},
                         {".....", ".#...", ".....", ".....", "....."},
                         {"####.", "#..#.", "#..#.", "####.", "....."},
                         {".....", ".##..", ".##..", ".....", "....."}};
  static const Images k6{{"#####.", "#####.", "#####.", "#####.", "#####.", "......"},
                         {"......", "......", "..#...", "......", "......", "......"},
                         {"#####.", "##..#.", "#.....", "#.....", "##..#.", "......"},
                         {"......", "..##..", ".####.", ".####.", "..##..", "......"}};
  static const Images k7{
      {"######.", "######.", "######.", "######.", "######.", "######.", "......."},
      {".......", ".......", "..#....", ".......", ".......", ".......", "......."},
      {"######.", "##..##.", "#....#.", "#....#.", "##..##.", "######.", "......."},
      {".......", "..##...", ".####..", ".####..", "..##...", ".......", "......."}};
  static const Images k8{{"#######.", "#######.", "#######.", "#######.", "#######.", "#######.",
                          "#######.", "........"},
                         {"........", "........", "........", "...#....", "........", "........",
                          "........", "........"},
                         {"#######.", "###..##.", "###..##.", "#.......", "#.......", "###..##.",
                          "###..##.", "........"},
                         {"........", "...##...", "...##...", ".######.", ".######.", "...##...",
                          "...##...", "........"}};
  switch (c) {
    case 3:
      return k3;
    case 4:
      return k4;
    case 5:
      return k5;
    case 6:
      return k6;
    case 7:
      return k7;
    default:
      return k8;
  }
}

}  // namespace

std::vector<std::string> cell_image(int c, bool set, bool cursor) {
  const Images& m = images(c);
  return cursor ? (set ? m.cursor_set : m.cursor_clear) : (set ? m.set : m.clear);
}

std::vector<uint8_t> magnified_bytes(const Glyph& g, int cell, int span, int cursor_x,
                                     int cursor_y) {
  std::vector<uint8_t> out(static_cast<size_t>(span) * cell * g.h, 0);
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      const auto image = cell_image(cell, g.dot(x, y), x == cursor_x && y == cursor_y);
      for (int i = 0; i < cell; ++i) {
        for (int j = 0; j < cell; ++j) {
          if (image[i][j] != '#') continue;
          const int px = cell * x + j;
          out[static_cast<size_t>(cell * y + i) * span + px / 8] |=
              static_cast<uint8_t>(0x80 >> (px % 8));
        }
      }
    }
  }
  return out;
}

std::string magnifier_diff(Memory m, int column, int row, const Glyph& g, int cell, int span,
                           int cursor_x, int cursor_y) {
  const std::vector<uint8_t> want = magnified_bytes(g, cell, span, cursor_x, cursor_y);
  const std::vector<uint8_t> shown = screen_rect(m, column, row, span, cell * g.h);
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == shown[i]) continue;
    std::ostringstream s;
    s << "magnifier at column " << column + static_cast<int>(i) % span << ", row "
      << row + static_cast<int>(i) / span << ": " << int{shown[i]} << " shown, " << int{want[i]}
      << " expected";
    return s.str();
  }
  return {};
}

std::string frame_diff(Memory m, int x1, int y1, int x2, int y2) {
  std::ostringstream s;
  auto check = [&](int column, int row, uint8_t want) {
    if (!s.str().empty()) return;
    const uint8_t shown = screen_byte(m, column, row);
    if (shown != want)
      s << "frame at column " << column << ", row " << row << ": " << int{shown} << " shown, "
        << int{want} << " expected";
  };
  const uint8_t top_left[8] = {0, 0, 0, 0, 0, 0x07, 0x07, 0x06};
  const uint8_t top[8] = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0};
  const uint8_t top_right[8] = {0, 0, 0, 0, 0, 0xC0, 0xC0, 0xC0};
  for (int i = 0; i < 8; ++i) {
    check(x1 - 1, y1 - 8 + i, top_left[i]);
    check(x2, y1 - 8 + i, top_right[i]);
    check(x1 - 1, y2 + i, i < 2 ? 0x07 : 0);
    check(x2, y2 + i, i < 2 ? 0xC0 : 0);
    for (int c = x1; c < x2; ++c) {
      check(c, y1 - 8 + i, top[i]);
      check(c, y2 + i, i < 2 ? 0xFF : 0);
    }
  }
  for (int y = y1; y < y2; ++y) {
    check(x1 - 1, y, 0x06);
    check(x2, y, 0xC0);
  }
  return s.str();
}

std::vector<uint8_t> BigRun::dump(const std::string& name) const {
  auto d = r.dump(name);
  if (d.size() != 32768) {
    ADD_FAILURE() << "no dump " << name << "; exit " << r.exit_code << "; " << r.out << r.err;
    d.assign(32768, 0);
  }
  return d;
}

std::vector<std::string> BigRun::lines(const std::string& word) const {
  std::vector<std::string> out;
  for (const auto& l : r.trace_lines())
    if (l.rfind(word + " ", 0) == 0) out.push_back(l);
  return out;
}

BigRun run_big(const std::string& font, const std::string& script, const std::string& options,
               const std::vector<std::filesystem::path>& driver) {
  BigRun out{font, {}};
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "FONT.FNT", font);
  std::string fonts = screen_fonts();
  for (const auto& f : driver) fonts += ":" + f.string();
  out.r = run_replay(script, "FONT.FNT" + options, {}, dir, {"KDJ_FONTS=" + fonts});
  return out;
}

std::string bytes_diff(const std::string& shown, const std::string& expected) {
  if (shown.size() != expected.size())
    return std::to_string(shown.size()) + " bytes, " + std::to_string(expected.size()) +
           " expected";
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != expected[i])
      return "offset " + std::to_string(i) + ": " + std::to_string(uint8_t(shown[i])) + ", " +
             std::to_string(uint8_t(expected[i])) + " expected";
  }
  return {};
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string key_lines(std::initializer_list<std::string> names) {
  std::string s;
  for (const auto& n : names) s += "key " + n + "\n";
  return s;
}

}  // namespace kdjtest
