#include "screen/text_output.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/fake_font.h"
#include "support/screen.h"

namespace kdj {
namespace {

using kdjtest::FakeReader;
using VideoMemory = std::array<uint8_t, pc::kVideoMemorySize>;

// The four-bank layout: pixel row y of byte column x; nothing is stored outside a bank's
// 8000 shown bytes, and a column past 79 runs on into the next line of the same bank.
void model_store(VideoMemory& m, int column, int y, uint8_t v) {
  const int line = (y >= 0 ? y : y - 3) / 4;
  const int bank = y - 4 * line;
  const long in_bank = 80L * line + column;
  if (in_bank >= 0 && in_bank < 8000) m[0x2000 * bank + in_bank] = v;
}

// One text cell of 16 rows, `stride` bytes a row, glyph bytes row by row.
void model_cell(VideoMemory& m, int column, int top, const std::string& glyph, int stride,
                bool reverse) {
  for (int r = 0; r < 16; ++r) {
    for (int j = 0; j < stride; ++j) {
      auto v = static_cast<uint8_t>(glyph[r * stride + j]);
      model_store(m, column + j, top + r, reverse ? static_cast<uint8_t>(~v) : v);
    }
  }
}

std::string squeezed(std::string g, int stride) {
  for (int i = 1; i <= 13; i += 2) {
    for (int j = 0; j < stride; ++j) {
      char v = static_cast<char>(g[i * stride + j] | g[(i + 1) * stride + j]);
      g[i * stride + j] = g[(i + 1) * stride + j] = v;
    }
  }
  return g;
}

class TextOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    p.screen.single_byte_reader = &single;
    p.screen.double_byte_reader = &dual;
    machine.video.memory.fill(0x5A);  // old dots that every cell must replace
    expected = machine.video.memory;
  }

  // Expected screen for `text` drawn at (column, row) by the fake readers.
  void expect_text(const std::string& text, int column, int row, int attribute,
                   bool squeeze = false) {
    int top = row & ~3;
    int k = 1;
    for (size_t i = 0; i < text.size(); ++k) {
      auto b = static_cast<uint8_t>(text[i++]);
      bool wide = is_lead_byte(b) && i < text.size();
      int stride = wide ? 2 : 1;
      std::string g =
          wide ? dual.glyph(static_cast<uint16_t>(b << 8 | uint8_t(text[i++]))) : single.glyph(b);
      if (squeeze) g = squeezed(g, stride);
      int a = attribute & 0xFF;
      if (k == p.screen.highlight_index) a = (a + 1) & 1;
      model_cell(expected, column, top, g, stride, a != 0);
      column += stride;
    }
  }

  std::string first_difference() const {
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i] != machine.video.memory[i]) {
        return "offset " + std::to_string(i) + ": expected " + std::to_string(expected[i]) +
               ", got " + std::to_string(machine.video.memory[i]);
      }
    }
    return "";
  }

  pc::Pc machine;
  Program p{machine};
  FakeReader single{8, 16}, dual{16, 16};
  VideoMemory expected{};
};

TEST_F(TextOutput, EmptyTextDrawsNothing) {
  draw_text(p, "", 10, 100, 1);
  EXPECT_EQ(first_difference(), "");
  EXPECT_TRUE(single.codes.empty());
  EXPECT_TRUE(dual.codes.empty());
}

TEST_F(TextOutput, MixedTextOneReadPerCharacterAndColumnAdvance) {
  // A, あ, half-width ｱ, 80h, FDh FEh FFh, 亜, ｿ (DFh), A0h, E040h, FC40h, z
  const std::string text = "A\x82\xA0\xB1\x80\xFD\xFE\xFF\x88\x9F\xDF\xA0\xE0\x40\xFC\x40z";
  draw_text(p, text, 3, 200, 0);
  EXPECT_EQ(single.codes,
            (std::vector<uint16_t>{0x41, 0xB1, 0x80, 0xFD, 0xFE, 0xFF, 0xDF, 0xA0, 0x7A}));
  EXPECT_EQ(dual.codes, (std::vector<uint16_t>{0x82A0, 0x889F, 0xE040, 0xFC40}));
  expect_text(text, 3, 200, 0);
  EXPECT_EQ(first_difference(), "");
  // The z lands after 8 single-byte and 4 double-byte cells.
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 3 + 8 + 8, 200),
            static_cast<uint8_t>(single.glyph('z')[0]));
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 3 + 8 + 8 + 1, 200), 0x5A);
}

TEST_F(TextOutput, RowIsTruncatedToAMultipleOfFour) {
  struct Case {
    int row, top;
  };
  for (Case c : {Case{110, 108}, Case{112, 112}, Case{113, 112}, Case{3, 0}, Case{384, 384}}) {
    SCOPED_TRACE(c.row);
    SetUp();
    draw_text(p, "Q\x82\xA0", 20, static_cast<int16_t>(c.row), 0);
    expect_text("Q\x82\xA0", 20, c.top, 0);
    EXPECT_EQ(first_difference(), "");
    EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 20, c.top),
              static_cast<uint8_t>(single.glyph('Q')[0]));
  }
}

TEST_F(TextOutput, OnlyTheLowByteOfTheAttributeCounts) {
  for (int attribute : {0, 1, 8, 0xFF, 0x100, 0x101, -1, -256}) {
    SCOPED_TRACE(attribute);
    SetUp();
    draw_text(p, "x\x88\x9F", 0, 40, static_cast<int16_t>(attribute));
    expect_text("x\x88\x9F", 0, 40, attribute);
    EXPECT_EQ(first_difference(), "");
    const bool reverse = (attribute & 0xFF) != 0;
    EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 0, 40),
              static_cast<uint8_t>(reverse ? ~single.glyph('x')[0] : single.glyph('x')[0]));
  }
}

TEST_F(TextOutput, HighlightFlipsTheKthCharacterCountingDoubleByteOnce) {
  // a b 亜 c あ: the third character is 亜 (columns 2-3), the fourth c (column 4).
  const std::string text =
      "ab\x88\x9F"
      "c\x82\xA0";
  struct Case {
    uint8_t index;
    int16_t attribute;
    std::array<bool, 5> reversed;
  };
  const Case cases[] = {
      {3, 0, {false, false, true, false, false}},
      {3, 1, {true, true, false, true, true}},
      {4, 0, {false, false, false, true, false}},
      {5, 1, {true, true, true, true, false}},
      {0, 0, {false, false, false, false, false}},
      {6, 0, {false, false, false, false, false}},
      // (8 + 1) AND 1 is 1: with a blink attribute of 8 the marked character stays reversed.
      {3, 8, {true, true, true, true, true}},
  };
  const int columns[] = {0, 1, 2, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << int(c.index) << " attribute " << c.attribute);
    SetUp();
    p.screen.highlight_index = c.index;
    draw_text(p, text, 10, 60, c.attribute);
    expect_text(text, 10, 60, c.attribute);
    EXPECT_EQ(first_difference(), "");
    const std::string glyphs[] = {single.glyph('a'), single.glyph('b'), dual.glyph(0x889F),
                                  single.glyph('c'), dual.glyph(0x82A0)};
    for (int i = 0; i < 5; ++i) {
      auto v = static_cast<uint8_t>(glyphs[i][5 * (i == 2 || i == 4 ? 2 : 1)]);
      EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 10 + columns[i], 65),
                c.reversed[i] ? static_cast<uint8_t>(~v) : v)
          << "character " << i + 1;
    }
  }
}

TEST_F(TextOutput, SqueezeInMode6OrsRowPairs) {
  std::string g(32, '\0');
  g[0] = 0x12, g[1] = 0x34;    // row 0
  g[2] = '\x80';               // row 1: 80 00
  g[5] = 0x01;                 // row 2: 00 01
  g[30] = 0x56, g[31] = 0x78;  // row 15
  dual.set_glyph(0x889F, g);
  p.screen.display_mode_byte = 6;
  draw_text(p, "\x88\x9F", 30, 100, 0);
  auto row = [&](int y) { return kdjtest::screen_rect(machine.video.memory, 30, y, 2, 1); };
  EXPECT_EQ(row(100), (std::vector<uint8_t>{0x12, 0x34}));
  EXPECT_EQ(row(101), (std::vector<uint8_t>{0x80, 0x01}));
  EXPECT_EQ(row(102), (std::vector<uint8_t>{0x80, 0x01}));
  EXPECT_EQ(row(103), (std::vector<uint8_t>{0x00, 0x00}));
  EXPECT_EQ(row(115), (std::vector<uint8_t>{0x56, 0x78}));
}

TEST_F(TextOutput, SqueezeOnlyInMode6) {
  const std::string text = "Sq\x82\xA0z";
  for (uint8_t mode : {0x06, 0x74, 0x40, 0x00}) {
    SCOPED_TRACE(int(mode));
    SetUp();
    p.screen.display_mode_byte = mode;
    draw_text(p, text, 40, 300, 1);
    expect_text(text, 40, 300, 1, mode == 6);
    EXPECT_EQ(first_difference(), "");
  }
}

TEST_F(TextOutput, LoneLeadByteAtTheEndIsASingleByteCharacter) {
  // The text is cut from a longer one, so a read past its end would pair 81h with 40h.
  const std::string longer = "A\x81\x40";
  for (const std::string& text : {longer.substr(0, 2), longer.substr(1, 1), std::string("\xFC")}) {
    SCOPED_TRACE(text.size());
    SetUp();
    single.codes.clear();
    dual.codes.clear();
    draw_text(p, text, 5, 20, 0);
    EXPECT_TRUE(dual.codes.empty());
    EXPECT_EQ(single.codes.back(), static_cast<uint8_t>(text.back()));
    expect_text(text, 5, 20, 0);
    EXPECT_EQ(first_difference(), "");
  }
}

TEST_F(TextOutput, MissingDoubleByteReaderIsNeverCalled) {
  p.screen.double_byte_reader = nullptr;
  draw_text(p,
            "a\x88\x9F"
            "b",
            0, 0, 0);
  EXPECT_EQ(single.codes, (std::vector<uint16_t>{'a', 'b'}));
  EXPECT_TRUE(kdjtest::rect_is(machine.video.memory, 1, 0, 2, 16, 0x00));  // a blank cell
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 3, 0),
            static_cast<uint8_t>(single.glyph('b')[0]));
  draw_text(p, "\x88\x9F", 0, 100, 1);
  EXPECT_TRUE(kdjtest::rect_is(machine.video.memory, 0, 100, 2, 16, 0xFF));
}

TEST_F(TextOutput, ClippedToVideoMemory) {
  const std::string text =
      "A\x82\xA0"
      "BC";
  struct Case {
    int column, row;
  };
  const Case cases[] = {{79, 384},      {78, 396},        {0, 399},  {0, -8},
                        {-1, 0},        {-3, 4},          {75, 392}, {0, 400},
                        {32767, 32767}, {-32768, -32768}, {79, -4},  {0, 32764}};
  for (Case c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
    SetUp();
    draw_text(p, text, static_cast<int16_t>(c.column), static_cast<int16_t>(c.row), 1);
    expect_text(text, c.column, c.row, 1);
    EXPECT_EQ(first_difference(), "");
  }
}

TEST_F(TextOutput, CellPastColumn79RunsOnIntoTheNextLinesAndStopsAtTheBankEnd) {
  draw_text(p, "AB", 79, 384, 0);
  const std::string b = single.glyph('B');
  for (int r = 0; r < 12; ++r) {
    EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 0, 388 + r), static_cast<uint8_t>(b[r]));
  }
  for (int bank = 0; bank < 4; ++bank) {
    for (int i = 8000; i < 0x2000; ++i) ASSERT_EQ(machine.video.memory[0x2000 * bank + i], 0x5A);
  }
  size_t changed = 0;
  for (uint8_t v : machine.video.memory) changed += v != 0x5A;
  EXPECT_LE(changed, 16u + 12u);
}

}  // namespace
}  // namespace kdj
