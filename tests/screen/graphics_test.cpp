#include "screen/graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/fake_font.h"
#include "screen/keyboard.h"
#include "support/screen.h"

namespace kdj {
namespace {

using kdjtest::rect_is;
using kdjtest::screen_byte;
using kdjtest::screen_rect;
using Row = std::vector<uint8_t>;

class Graphics : public ::testing::Test {
 protected:
  const auto& mem() const { return machine.video.memory; }
  size_t changed_from(uint8_t background) const {
    size_t n = 0;
    for (uint8_t v : mem()) n += v != background;
    return n;
  }
  bool gaps_are(uint8_t v) const {
    for (int bank = 0; bank < 4; ++bank) {
      for (int i = 8000; i < 0x2000; ++i) {
        if (mem()[0x2000 * bank + i] != v) return false;
      }
    }
    return true;
  }

  pc::Pc machine;
  Program p{machine};
};

TEST_F(Graphics, DrawGlyphClearsTheSpareBitsOfEachRow) {
  struct Case {
    int width;
    std::string row;
    int reverse;
    Row stored;
  };
  const Case cases[] = {
      {12, "\xFF\xFF", 0, {0xFF, 0xF0}},
      {12, std::string(2, '\0'), 1, {0xFF, 0xF0}},
      {12, "\x12\x3F", 0, {0x12, 0x30}},
      {8, "\xA4", 1, {0x5B}},
      {1, "\xFF", 0, {0x80}},
      {9, "\xFF\xFF", 0, {0xFF, 0x80}},
      {10, std::string(2, '\0'), 1, {0xFF, 0xC0}},
      {16, "\xFF\xFF", 0, {0xFF, 0xFF}},
      {17, "\x01\x02\xFF", 0, {0x01, 0x02, 0x80}},
      {24, "\x01\x02\x03", 1, {0xFE, 0xFD, 0xFC}},
      {12, "\xFF\xFF", 0x100, {0xFF, 0xF0}},  // only the flag's low byte counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " reverse " << c.reverse);
    machine.video.memory.fill(0x5A);
    std::string pattern;
    for (int r = 0; r < 3; ++r) pattern += c.row;
    draw_glyph(p, pattern, 7, 40, static_cast<int16_t>(c.width), 3,
               static_cast<int16_t>(c.reverse));
    const int n = static_cast<int>(c.row.size());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(screen_rect(mem(), 7, 40 + r, n, 1), c.stored);
    EXPECT_EQ(changed_from(0x5A), static_cast<size_t>(3 * n));
    EXPECT_EQ(screen_byte(mem(), 7 + n, 40), 0x5A);
    EXPECT_EQ(screen_byte(mem(), 7, 43), 0x5A);
  }
}

TEST_F(Graphics, DrawGlyphRowsStartOnAMultipleOfFour) {
  const std::string pattern = "\x11\x22\x33\x44\x55\x66";
  draw_glyph(p, pattern, 2, 6, 8, 6, 0);
  EXPECT_EQ(screen_rect(mem(), 2, 4, 1, 6), Row({0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
  EXPECT_EQ(screen_byte(mem(), 2, 10), 0);
}

TEST_F(Graphics, DrawGlyphReplacesWholeBytes) {
  machine.video.memory.fill(0xFF);
  draw_glyph(p, std::string(16 * 2, '\0'), 30, 200, 16, 16, 0);
  EXPECT_TRUE(rect_is(mem(), 30, 200, 2, 16, 0x00));
  EXPECT_EQ(changed_from(0xFF), 32u);
}

TEST_F(Graphics, DrawGlyphOfNoRowsOrNoWidthDrawsNothing) {
  machine.video.memory.fill(0x5A);
  for (auto [w, h] : {std::pair{8, 0}, {24, 0}, {0, 8}, {-8, 8}, {8, -1}}) {
    draw_glyph(p, std::string(72, '\xFF'), 10, 100, static_cast<int16_t>(w),
               static_cast<int16_t>(h), 1);
  }
  EXPECT_EQ(changed_from(0x5A), 0u);
}

TEST_F(Graphics, DrawGlyphTakesMissingPatternBytesAsZero) {
  machine.video.memory.fill(0x5A);
  draw_glyph(p, "\xFF\xFF\xFF", 0, 0, 16, 3, 0);
  EXPECT_EQ(screen_rect(mem(), 0, 0, 2, 3), Row({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00}));
}

TEST_F(Graphics, DrawGlyphIsClippedToVideoMemory) {
  machine.video.memory.fill(0x5A);
  // 24 x 24 at the bottom right: the third byte of each row runs on into column 0 of the
  // next line, and nothing goes past line 99 of a bank.
  draw_glyph(p, std::string(72, '\xFF'), 78, 392, 24, 24, 0);
  EXPECT_TRUE(rect_is(mem(), 78, 392, 2, 8, 0xFF));
  EXPECT_TRUE(rect_is(mem(), 0, 396, 1, 4, 0xFF));
  EXPECT_EQ(changed_from(0x5A), 2u * 8 + 4);
  EXPECT_TRUE(gaps_are(0x5A));

  for (auto [c, r] : {std::pair{0, -24},
                      {-3, -100},
                      {32767, 32767},
                      {-32768, -32768},
                      {0, 400},
                      {80, 396},
                      {32000, 0}}) {
    SCOPED_TRACE(testing::Message() << c << ", " << r);
    machine.video.memory.fill(0x5A);
    draw_glyph(p, std::string(72, '\xFF'), static_cast<int16_t>(c), static_cast<int16_t>(r), 24, 24,
               0);
    EXPECT_EQ(changed_from(0x5A), 0u);
  }
  machine.video.memory.fill(0x5A);
  draw_glyph(p, std::string(72, '\xFF'), 0, -8, 8, 24, 0);  // the top 8 rows fall off
  EXPECT_TRUE(rect_is(mem(), 0, 0, 1, 16, 0xFF));
  EXPECT_EQ(changed_from(0x5A), 16u);
  machine.video.memory.fill(0x5A);
  draw_glyph(p, std::string(72 * 455, '\xFF'), -30000, -30000, 32767, 32767, 0);
  EXPECT_TRUE(gaps_are(0x5A));
}

TEST_F(Graphics, FillBoxRotatesThePatternFromRowToRow) {
  struct Case {
    int pattern;
    Row rows;  // pixel rows 0..11 of the first column
  };
  const Case cases[] = {
      {0xAA, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {0x80, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01, 0x80, 0x40, 0x20, 0x10}},
      {0x03, {0x03, 0x81, 0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81, 0xC0, 0x60}},
      {0xFFFF, Row(12, 0xFF)},
      {0xFF00, Row(12, 0x00)},
      {0x1AA, {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    machine.video.memory.fill(0x5A);
    fill_box(p, 0, 0, 3, 2, static_cast<int16_t>(c.pattern));
    EXPECT_EQ(screen_rect(mem(), 0, 0, 1, 12), c.rows);
    EXPECT_EQ(screen_rect(mem(), 3, 0, 1, 12), c.rows);
    EXPECT_EQ(screen_byte(mem(), 4, 0), 0x5A);
    EXPECT_EQ(screen_byte(mem(), 0, 12), 0x5A);
  }
}

TEST_F(Graphics, FillBoxRotationStartsAtTheBoxsFirstLine) {
  fill_box(p, 10, 50, 10, 51, 0xAA);
  EXPECT_EQ(screen_rect(mem(), 10, 200, 1, 8),
            Row({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
  fill_box(p, 10, 51, 10, 52, 0x80);
  EXPECT_EQ(screen_rect(mem(), 10, 204, 1, 8),
            Row({0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}));
}

TEST_F(Graphics, FillBoxOrdersItsEnds) {
  pc::Pc other;
  Program q(other);
  machine.video.memory.fill(0x5A);
  other.video.memory.fill(0x5A);
  fill_box(p, 45, 30, 14, 12, 0xAA);
  fill_box(q, 14, 12, 45, 30, 0xAA);
  EXPECT_EQ(machine.video.memory, other.video.memory);
  EXPECT_TRUE(rect_is(mem(), 14, 48, 32, 1, 0xAA));
  EXPECT_TRUE(rect_is(mem(), 14, 123, 32, 1, 0x55));
  EXPECT_EQ(screen_byte(mem(), 13, 48), 0x5A);
  EXPECT_EQ(screen_byte(mem(), 46, 48), 0x5A);
  EXPECT_EQ(screen_byte(mem(), 14, 47), 0x5A);
  EXPECT_EQ(screen_byte(mem(), 14, 124), 0x5A);
  EXPECT_EQ(changed_from(0x5A), 32u * 19 * 4);
}

TEST_F(Graphics, FillBoxIsClippedToVideoMemory) {
  machine.video.memory.fill(0x5A);
  fill_box(p, 0, 98, 79, 300, 0xFF);
  EXPECT_TRUE(rect_is(mem(), 0, 392, 80, 8, 0xFF));
  EXPECT_EQ(changed_from(0x5A), 80u * 8);
  EXPECT_TRUE(gaps_are(0x5A));

  machine.video.memory.fill(0x5A);
  fill_box(p, -32768, -32768, 32767, 32767, 0);
  EXPECT_TRUE(rect_is(mem(), 0, 0, 80, 400, 0x00));
  EXPECT_TRUE(gaps_are(0x5A));

  machine.video.memory.fill(0x5A);
  fill_box(p, 0, -5, 79, -1, 0xFF);
  fill_box(p, 0, 100, 79, 200, 0xFF);
  EXPECT_EQ(changed_from(0x5A), 0u);
}

// The frame around byte columns x1 .. x2 - 1 and pixel rows y1 .. y2 - 1, over a screen of
// AAh: the ring of cells around the area is exactly the pieces, the rest is untouched.
TEST_F(Graphics, DrawFrameRingIsExactlyItsPieces) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (Case c :
       {Case{10, 40, 20, 80}, Case{1, 8, 79, 392}, Case{5, 100, 5, 108}, Case{30, 200, 31, 204}}) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2);
    machine.video.memory.fill(0xAA);
    draw_frame(p, static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1),
               static_cast<int16_t>(c.x2), static_cast<int16_t>(c.y2));
    const Row top_left{0, 0, 0, 0, 0, 0x07, 0x07, 0x06}, top_right{0, 0, 0, 0, 0, 0xC0, 0xC0, 0xC0},
        top{0, 0, 0, 0, 0, 0xFF, 0xFF, 0}, bottom{0xFF, 0xFF, 0, 0, 0, 0, 0, 0},
        bottom_left{0x07, 0x07, 0, 0, 0, 0, 0, 0}, bottom_right{0xC0, 0xC0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(screen_rect(mem(), c.x1 - 1, c.y1 - 8, 1, 8), top_left);
    EXPECT_EQ(screen_rect(mem(), c.x2, c.y1 - 8, 1, 8), top_right);
    EXPECT_EQ(screen_rect(mem(), c.x1 - 1, c.y2, 1, 8), bottom_left);
    EXPECT_EQ(screen_rect(mem(), c.x2, c.y2, 1, 8), bottom_right);
    for (int x = c.x1; x < c.x2; ++x) {
      EXPECT_EQ(screen_rect(mem(), x, c.y1 - 8, 1, 8), top);
      EXPECT_EQ(screen_rect(mem(), x, c.y2, 1, 8), bottom);
    }
    EXPECT_TRUE(rect_is(mem(), c.x1 - 1, c.y1, 1, c.y2 - c.y1, 0x06));
    EXPECT_TRUE(rect_is(mem(), c.x2, c.y1, 1, c.y2 - c.y1, 0xC0));
    if (c.x2 > c.x1) {
      EXPECT_TRUE(rect_is(mem(), c.x1, c.y1, c.x2 - c.x1, c.y2 - c.y1, 0xAA));
    }
    const size_t ring = 2 * (c.y2 - c.y1 + 16) + 16 * (c.x2 - c.x1);
    size_t changed = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 80; ++x) {
        const bool in_ring = x >= c.x1 - 1 && x <= c.x2 && y >= c.y1 - 8 && y < c.y2 + 8 &&
                             !(x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2);
        if (!in_ring) {
          ASSERT_EQ(screen_byte(mem(), x, y), 0xAA) << x << "," << y;
        }
        changed += in_ring;
      }
    }
    EXPECT_EQ(changed, ring);
  }
}

TEST_F(Graphics, DrawFrameLinesAreTwoPixelsThick) {
  const int x1 = 10, y1 = 40, x2 = 20, y2 = 80;
  draw_frame(p, x1, y1, x2, y2);
  auto dot = [&](int x, int y) { return kdjtest::screen_dot(mem(), x, y); };
  for (int x = 8 * x1 - 3; x <= 8 * x2 + 1; ++x) {
    EXPECT_TRUE(dot(x, y1 - 3) && dot(x, y1 - 2)) << x;
    EXPECT_TRUE(dot(x, y2) && dot(x, y2 + 1)) << x;
    EXPECT_FALSE(dot(x, y1 - 4) || dot(x, y2 + 2)) << x;
  }
  for (int y = y1 - 3; y <= y2 + 1; ++y) {
    EXPECT_TRUE(dot(8 * x1 - 3, y) && dot(8 * x1 - 2, y)) << y;
    EXPECT_TRUE(dot(8 * x2, y) && dot(8 * x2 + 1, y)) << y;
    EXPECT_FALSE(dot(8 * x1 - 4, y) || dot(8 * x2 + 2, y)) << y;
  }
  for (int x = 8 * x1 - 1; x < 8 * x2; ++x) EXPECT_FALSE(dot(x, y1 - 1)) << x;
  for (int y = y1 - 1; y < y2; ++y) EXPECT_FALSE(dot(8 * x1 - 1, y)) << y;
}

TEST_F(Graphics, DrawFrameNearTheEdgesStaysInVideoMemory) {
  machine.video.memory.fill(0x5A);
  draw_frame(p, 0, 0, 80, 400);
  draw_frame(p, -5, -100, 100, 500);
  draw_frame(p, 10, 200, 20, 100);  // y2 below y1: no side edges
  EXPECT_TRUE(gaps_are(0x5A));
}

TEST_F(Graphics, ShowStatusDrawsReversedOnceThenEmpties) {
  kdjtest::FakeReader single(8, 16), dual(16, 16);
  p.screen.single_byte_reader = &single;
  p.screen.double_byte_reader = &dual;
  p.screen.status_text = "[ESC]    ";
  show_status(p);
  EXPECT_TRUE(p.screen.status_text.empty());
  EXPECT_EQ(single.codes.size(), 9u);
  const std::string e = single.glyph('E');
  EXPECT_EQ(screen_byte(mem(), 1, 7), static_cast<uint8_t>(~e[7]));
  machine.video.memory.fill(0x5A);
  show_status(p);
  EXPECT_EQ(single.codes.size(), 9u);
  EXPECT_EQ(changed_from(0x5A), 0u);
}

TEST_F(Graphics, FlushKeyboardDropsTypedAheadKeys) {
  machine.keyboard.push("a");
  machine.keyboard.push(std::string("\0\x48", 2));
  flush_keyboard(p);
  EXPECT_EQ(read_key(p), "");
  machine.keyboard.push("b");
  EXPECT_EQ(poll_key(p), "b");
  machine.keyboard.push("c");
  EXPECT_EQ(read_key_waiting(p), "c");
}

TEST(HexText, UpperCaseZeroPadded) {
  struct Case {
    uint16_t value;
    int digits;
    const char* text;
  };
  for (Case c : {Case{0x1F, 2, "1F"}, Case{0x0A, 2, "0A"}, Case{0, 4, "0000"},
                 Case{0xABCD, 4, "ABCD"}, Case{0x889F, 4, "889F"}, Case{0x21, 4, "0021"},
                 Case{0xFFFF, 4, "FFFF"}, Case{0x7E, 2, "7E"}}) {
    EXPECT_EQ(hex_text(c.value, c.digits), c.text);
  }
}

}  // namespace
}  // namespace kdj
