/*
 * Checks the glyph operations against a slow model that holds one bool per dot. A pattern is
 * unpacked, its dots are moved by plain index arithmetic, and the packed result must equal what
 * the operation left in the bytes. Random patterns have their spare bits (those past the width in
 * a row's last byte) filled too, so the tests also pin down which operations clear them and which
 * carry them along. Shift flags and the cursor cell are state in the Program, so a test sets them
 * before calling an operation that depends on them. Fixtures for larger patterns and for the
 * magnified view build on the basic one.
 */
#include "screen/glyph_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "screen/keyboard.h"
#include "support/screen.h"

namespace kdj {
namespace {

// An independent model of a pattern: one bool per dot, plus the raw rows.
struct Dots {
  int w, h;
  std::vector<std::vector<bool>> at;  // at[y][x]
};

// Bytes in one row, rounded up to whole bytes: width 8 gives 1, 12 gives 2 and 17 gives 3.
int stride(int w) {
  return (w + 7) / 8;
}

Dots unpack(const Bytes& pattern, int w, int h) {
  Dots d{w, h, std::vector<std::vector<bool>>(h, std::vector<bool>(w))};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Dot 0 is the top bit of its byte. Dot 9 is in the row's second byte (9 / 8 = 1), shifted
      // down by 7 - 1 = 6, which is mask 40h.
      d.at[y][x] = (static_cast<uint8_t>(pattern[y * stride(w) + x / 8]) >> (7 - x % 8)) & 1;
    }
  }
  return d;
}

Bytes pack(const Dots& d) {  // spare bits 0
  // Starting from zeros matters: only dots inside the width are ORed in below, so the spare bits
  // stay 0.
  Bytes out(static_cast<size_t>(stride(d.w)) * d.h, '\0');
  for (int y = 0; y < d.h; ++y) {
    for (int x = 0; x < d.w; ++x) {
      if (d.at[y][x]) out[y * stride(d.w) + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
  }
  return out;
}

// The round trip drops whatever lies past the width, since neither half visits those bits: at
// width 12, 80h 0Fh becomes 80h 00h.
Bytes spare_cleared(const Bytes& pattern, int w, int h) {
  return pack(unpack(pattern, w, h));
}

// Raw bytes of one row, spare bits included, for the codes that move whole rows without looking at
// dots.
Bytes row_of(const Bytes& pattern, int w, int y) {
  return pattern.substr(static_cast<size_t>(y) * stride(w), stride(w));
}

// What each code should make of a pattern.
Bytes reference(const Bytes& pattern, int w, int h, int code, uint8_t shift_state) {
  const Dots d = unpack(pattern, w, h);
  // The copy gives e its size. The cases read from d and write to e, so a dot already moved is not
  // read again.
  Dots e = d;
  Bytes rows;
  switch (code) {
    case 0:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.at[y][w - 1 - x] = d.at[y][x];
      return pack(e);
    // One dot to the left, with wrapping: at width 12 dot 0 goes to (0 + 11) % 12 = 11 and dot 5
    // to 16 % 12 = 4. Adding w - 1 instead of subtracting 1 keeps the left side of % from going
    // negative.
    case 1:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.at[y][(x + w - 1) % w] = d.at[y][x];
      return pack(e);
    case 2:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.at[y][(x + 1) % w] = d.at[y][x];
      return pack(e);
    // Codes 3 to 5 join raw rows instead of packing dots, so each row takes its spare bits with
    // it.
    case 3:
      for (int y = h - 1; y >= 0; --y) rows += row_of(pattern, w, y);
      return rows;
    case 4:
      // Row 1 comes first and y = h wraps to row 0, which ends up last. With a single row, 1 % 1 =
      // 0 gives the same row back.
      for (int y = 1; y <= h; ++y) rows += row_of(pattern, w, y % h);
      return rows;
    case 5:
      // The first row taken is h - 1, so the bottom row wraps to the top and the others move down
      // one.
      for (int y = 0; y < h; ++y) rows += row_of(pattern, w, (y + h - 1) % h);
      return rows;
    case 6:
      // Bit 4 is Ctrl. Without it the pattern is returned as it came, spare bits too, and not
      // through pack, which would clear them.
      if (!(shift_state & 4)) return pattern;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.at[y][x] = !d.at[y][x];
      return pack(e);
    case 7:
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) e.at[h - 1 - y][w - 1 - x] = d.at[y][x];
      return pack(e);
    default:
      return pattern;
  }
}

// Random bytes, spare bits included.
Bytes random_pattern(std::mt19937& rng, int w, int h) {
  Bytes out(static_cast<size_t>(stride(w)) * h, '\0');
  // All eight bits are random, so an operation that lets spare bits leak into dots, or fails to
  // clear them, shows up.
  for (auto& c : out) c = static_cast<char>(rng() & 0xFF);
  return out;
}

// Widths that fill their bytes (8, 16, 24) and widths that leave spare bits, including 9 and 17,
// whose last byte holds a single dot.
const int kWidths[] = {1, 8, 9, 12, 16, 17, 24};

class GlyphOps : public ::testing::Test {
 protected:
  pc::Pc machine;
  // Built from machine, so it has to be declared after it: members are constructed in order of
  // declaration.
  Program p{machine};
  // A fixed seed, and a new fixture for each test, make every run of a test see the same patterns.
  std::mt19937 rng{12345};
};

TEST_F(GlyphOps, EveryCodeMatchesTheDotModel) {
  for (int w : kWidths) {
    for (int h = 1; h <= 24; ++h) {
      for (int code = 0; code <= 7; ++code) {
        // FBh is every flag but Ctrl and FFh is every flag, so a check of the whole byte instead
        // of bit 4 would fail one of them.
        for (uint8_t shift : {uint8_t{0x00}, uint8_t{0x04}, uint8_t{0xFB}, uint8_t{0xFF}}) {
          // In the model only code 6 looks at the shift state, so the other codes run once, with
          // no flags.
          if (code != 6 && shift != 0) continue;
          SCOPED_TRACE(testing::Message() << "width " << w << " height " << h << " code " << code
                                          << " shift " << int(shift));
          set_shift_flags(p, shift);
          const Bytes before = random_pattern(rng, w, h);
          Bytes pattern = before;
          transform_glyph(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                          static_cast<GlyphOperation>(code));
          ASSERT_EQ(pattern, reference(before, w, h, code, shift));
        }
      }
    }
  }
}

TEST_F(GlyphOps, SpareBitsCleared) {
  // Width 12, one row: codes that rebuild dots clear the low four bits; whole-row moves keep them.
  struct Case {
    int code;
    int h;
    Bytes before, after;
  };
  // Width 12 makes the low four bits of the second byte spare. For code 0, dot 0 of 80h 0Fh goes
  // to dot 11, mask 80h >> 3 = 10h, and the spare 0Fh is gone. With two rows, codes 3, 4 and 5 all
  // just swap them, and 0Fh travels with its row. Values with a zero byte are given a length, as a
  // plain literal would end there.
  const Case cases[] = {
      {0, 1, "\x80\x0F", Bytes("\x00\x10", 2)},
      {1, 1, "\x80\x0F", Bytes("\x00\x10", 2)},
      {2, 1, Bytes("\x00\x1F", 2), Bytes("\x80\x00", 2)},
      {3, 2, Bytes("\x00\x0F\x80\x00", 4), Bytes("\x80\x00\x00\x0F", 4)},
      {4, 2, Bytes("\x00\x0F\x80\x00", 4), Bytes("\x80\x00\x00\x0F", 4)},
      {5, 2, Bytes("\x00\x0F\x80\x00", 4), Bytes("\x80\x00\x00\x0F", 4)},
      {6, 1, "\x0F\x0F", "\xF0\xF0"},
      {7, 1, "\x80\x0F", Bytes("\x00\x10", 2)},
  };
  set_shift_flags(p, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes pattern = c.before;
    transform_glyph(p, pattern, 12, static_cast<int16_t>(c.h), static_cast<GlyphOperation>(c.code));
    EXPECT_EQ(pattern, c.after);
  }
}

// At 9 and 17 dots the last column is alone in the last byte, so the wrapped dot has to cross from
// the first byte to the last: for width 9, 80h 00h becomes 00h 80h.
TEST_F(GlyphOps, MovingLeftPutsDotZeroInTheLastColumn) {
  for (int w : {9, 17}) {
    SCOPED_TRACE(w);
    Bytes pattern(stride(w), '\0');
    pattern[0] = '\x80';
    transform_glyph(p, pattern, static_cast<int16_t>(w), 1, GlyphOperation::move_left);
    Dots d = unpack(pattern, w, 1);
    for (int x = 0; x < w; ++x) EXPECT_EQ(d.at[0][x], x == w - 1) << x;
    // Equal to its own cleared copy means that no bit was left past the width.
    EXPECT_EQ(pattern, spare_cleared(pattern, w, 1));
  }
}

TEST_F(GlyphOps, OneColumnAndOneRowAreUnmoved) {
  // The low seven bits are 0 already, so the codes that clear spare bits can still be compared
  // byte for byte.
  const Bytes column("\x80\x00\x80\x80", 4);  // width 1, height 4
  for (int code : {0, 1, 2}) {
    Bytes pattern = column;
    transform_glyph(p, pattern, 1, 4, static_cast<GlyphOperation>(code));
    EXPECT_EQ(pattern, column) << code;
  }
  const Bytes row = "\x12\x34\x5F";  // width 20, one row, spare bits set
  for (int code : {3, 4, 5}) {
    Bytes pattern = row;
    transform_glyph(p, pattern, 20, 1, static_cast<GlyphOperation>(code));
    EXPECT_EQ(pattern, row) << code;
  }
}

TEST_F(GlyphOps, InversesRestoreThePattern) {
  struct Case {
    const char* name;
    int first, second;
    // True where both codes move whole rows. The others rebuild the dots, so the pair restores the
    // dots but leaves the spare bits 0.
    bool spare_kept;
  };
  const Case cases[] = {{"left then right", 1, 2, false}, {"right then left", 2, 1, false},
                        {"up then down", 4, 5, true},     {"down then up", 5, 4, true},
                        {"mirror twice", 0, 0, false},    {"flip twice", 3, 3, true},
                        {"half turn twice", 7, 7, false}, {"invert twice", 6, 6, false}};
  // Needed for the code 6 pair: without Ctrl neither call would invert or clear anything, and
  // random spare bits would fail the comparison.
  set_shift_flags(p, 4);
  for (const Case& c : cases) {
    for (int w : kWidths) {
      for (int h : {1, 2, 7, 16, 24}) {
        SCOPED_TRACE(testing::Message() << c.name << " " << w << "x" << h);
        const Bytes before = random_pattern(rng, w, h);
        Bytes pattern = before;
        transform_glyph(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                        static_cast<GlyphOperation>(c.first));
        transform_glyph(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                        static_cast<GlyphOperation>(c.second));
        EXPECT_EQ(pattern, c.spare_kept ? before : spare_cleared(before, w, h));
      }
    }
  }
}

TEST_F(GlyphOps, InvertNeedsCtrl) {
  const Bytes before = random_pattern(rng, 12, 12);
  // FBh has every low flag except Ctrl. 300h has bits only above the low byte, which is all that
  // set_shift_flags keeps, so it counts as no flags.
  for (int shift : {0, 1, 2, 3, 8, 0xFB, 0x300}) {
    Bytes pattern = before;
    set_shift_flags(p, static_cast<int16_t>(shift));
    transform_glyph(p, pattern, 12, 12, GlyphOperation::invert);
    EXPECT_EQ(pattern, before) << shift;
  }
}

TEST_F(GlyphOps, OtherCodesDoNothing) {
  const Bytes before = random_pattern(rng, 17, 9);
  set_shift_flags(p, 0xFF);
  // 256 and -32768 have a low byte of 0, so a code cut to eight bits would be taken for code 0.
  // The flags are all set above, so a missing Ctrl cannot be what leaves the pattern alone.
  for (int code : {8, 9, 15, 255, 256, -1, 32767, -32768}) {
    Bytes pattern = before;
    transform_glyph(p, pattern, 17, 9, static_cast<GlyphOperation>(code));
    EXPECT_EQ(pattern, before) << code;
  }
}

TEST_F(GlyphOps, PatternsOfTheWrongShapeAreLeftAlone) {
  set_shift_flags(p, 4);
  for (int code = 0; code <= 7; ++code) {
    Bytes shorter(20, '\x5A');  // 16 x 16 needs 32 bytes
    transform_glyph(p, shorter, 16, 16, static_cast<GlyphOperation>(code));
    EXPECT_EQ(shorter, Bytes(20, '\x5A')) << code;
    // 72 bytes is a full 24 x 24 pattern and long enough for each shape below (25 x 2 needs 8, 8 x
    // 25 needs 25), so it is the dimensions that must be refused, not a short buffer.
    Bytes any(72, '\x5A');
    for (auto [w, h] : {std::pair{0, 8}, {8, 0}, {-1, 8}, {25, 2}, {8, 25}}) {
      transform_glyph(p, any, static_cast<int16_t>(w), static_cast<int16_t>(h),
                      static_cast<GlyphOperation>(code));
      EXPECT_EQ(any, Bytes(72, '\x5A')) << code << " " << w << "x" << h;
    }
  }
}

// Quarter turn clockwise: destination (c, r) = source (r, h - 1 - c).
Bytes turned(const Bytes& source, int n) {
  Dots s = unpack(source, n, n), d = s;
  // For n = 16 the source's top left dot is read when 15 - c = 0 and r = 0, so it lands at column
  // 15 of row 0, the top right.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) d.at[r][c] = s.at[n - 1 - c][r];
  return pack(d);
}

TEST_F(GlyphOps, RotateSquareMatchesTheDotModel) {
  for (int n = 1; n <= 24; ++n) {
    SCOPED_TRACE(n);
    const Bytes source = random_pattern(rng, n, n);
    // The filler makes any byte or spare bit that the rotation fails to write show in the
    // comparison.
    Bytes destination(source.size(), '\x5A');
    rotate_square(p, source, destination, static_cast<int16_t>(n), static_cast<int16_t>(n));
    EXPECT_EQ(destination, turned(source, n));
    Bytes same = source;  // source and destination one pattern
    rotate_square(p, same, same, static_cast<int16_t>(n), static_cast<int16_t>(n));
    EXPECT_EQ(same, turned(source, n));
  }
}

TEST_F(GlyphOps, RotateSquareFourTimesRestores) {
  for (int n : {1, 7, 8, 9, 12, 16, 17, 24}) {
    SCOPED_TRACE(n);
    const Bytes before = random_pattern(rng, n, n);
    Bytes pattern = before;
    for (int i = 0; i < 4; ++i) {
      rotate_square(p, pattern, pattern, static_cast<int16_t>(n), static_cast<int16_t>(n));
    }
    // Four quarter turns bring each dot home, but the first one already drops the spare bits. At
    // 8, 16 and 24 there are none, and the pattern returns exactly.
    EXPECT_EQ(pattern, spare_cleared(before, n, n));
  }
}

TEST_F(GlyphOps, RotateSquareTakesTheTopLeftDotToTheTopRight) {
  Bytes pattern(32, '\0');
  pattern[0] = '\x80';
  Bytes destination(32, '\xFF');
  rotate_square(p, pattern, destination, 16, 16);
  Bytes expected(32, '\0');
  expected[1] = '\x01';  // (15, 0)
  EXPECT_EQ(destination, expected);
}

// The column and row count from 1, and what is stored is size + 1 - position: 12 + 1 - 10 = 3 and
// 5 + 1 - 3 = 3. The last column therefore stores 1, and 0 means one past the edge.
TEST_F(GlyphOps, CursorCellIsStoredAsDistancesFromTheFarEdges) {
  set_cursor_cell(p, 12, 5, 10, 3);
  EXPECT_EQ(p.screen.cursor_dx, 3);
  EXPECT_EQ(p.screen.cursor_dy, 3);
  set_cursor_cell(p, 0, 0, 1, 1);
  EXPECT_EQ(p.screen.cursor_dx, 0);
  EXPECT_EQ(p.screen.cursor_dy, 0);
}

TEST_F(GlyphOps, DotAtCursorActions) {
  // Width 12, height 5, cursor column 10 row 3: dot (9, 2), byte 5, mask 40h.
  struct Case {
    int action;
    uint8_t before, after;
    // The dot's mask if the dot is set after the action, else 0.
    int result;
  };
  // Action 0 sets, 1 clears and 2 toggles; other values only report the dot. B0h lacks bit 40h, so
  // action 3 gives 0 for it and leaves it alone. 256 must not be cut to its low byte, or it would
  // set the dot.
  const Case cases[] = {
      {0, 0x00, 0x40, 0x40}, {0, 0x40, 0x40, 0x40},  {0, 0xB0, 0xF0, 0x40}, {1, 0xF0, 0xB0, 0},
      {1, 0x00, 0x00, 0},    {2, 0x00, 0x40, 0x40},  {2, 0xF0, 0xB0, 0},    {3, 0x40, 0x40, 0x40},
      {3, 0xB0, 0xB0, 0},    {-1, 0x40, 0x40, 0x40}, {4, 0x00, 0x00, 0},    {256, 0x00, 0x00, 0},
  };
  set_cursor_cell(p, 12, 5, 10, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action " << c.action << " byte " << int(c.before));
    Bytes pattern(10, '\x5A');
    pattern[5] = static_cast<char>(c.before);
    EXPECT_EQ(dot_at_cursor(p, pattern, 12, 5, static_cast<DotAction>(c.action)), c.result);
    // The other nine bytes must keep their filler: an action touches one bit of one byte.
    Bytes expected(10, '\x5A');
    expected[5] = static_cast<char>(c.after);
    EXPECT_EQ(pattern, expected);
  }
}

TEST_F(GlyphOps, DotAtCursorAddressesEveryCell) {
  for (int w : {1, 9, 16, 24}) {
    for (int h : {1, 13, 24}) {
      for (int row = 1; row <= h; ++row) {
        for (int column = 1; column <= w; ++column) {
          set_cursor_cell(p, static_cast<int16_t>(w), static_cast<int16_t>(h),
                          static_cast<int16_t>(column), static_cast<int16_t>(row));
          Bytes pattern(static_cast<size_t>(stride(w)) * h, '\0');
          dot_at_cursor(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                        DotAction::set);
          Dots expected = unpack(Bytes(pattern.size(), '\0'), w, h);
          // The cursor cell counts from 1 and the model from 0.
          expected.at[row - 1][column - 1] = true;
          ASSERT_EQ(pattern, pack(expected)) << w << "x" << h << " " << column << "," << row;
          EXPECT_NE(dot_at_cursor(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                                  DotAction::toggle),
                    -1);
          ASSERT_EQ(pattern, Bytes(pattern.size(), '\0'));  // toggled back
        }
      }
    }
  }
}

TEST_F(GlyphOps, DotAtCursorOutsideThePatternChangesNothing) {
  // An empty pattern with the cursor at 1, 1 stores distances of 0, which in a 16 x 16 pattern is
  // column 17, row 17, just outside. The pattern is all ones so that a stray clear would show.
  set_cursor_cell(p, 0, 0, 1, 1);
  Bytes pattern(32, '\xFF');
  EXPECT_EQ(dot_at_cursor(p, pattern, 16, 16, DotAction::clear), 0);
  EXPECT_EQ(pattern, Bytes(32, '\xFF'));
  set_cursor_cell(p, 16, 16, 1, 20);  // below the pattern
  EXPECT_EQ(dot_at_cursor(p, pattern, 16, 16, DotAction::clear), 0);
  EXPECT_EQ(pattern, Bytes(32, '\xFF'));
}

TEST(OverlayGlyph, OrsTheBytesBothHave) {
  struct Case {
    Bytes destination, source, result;
  };
  // Only the length both share is combined. A longer destination keeps its tail, a longer source
  // is cut off, and the destination's length does not change.
  const Case cases[] = {
      {"\x01\x02\x03", "\x10\x20", "\x11\x22\x03"},
      {"\x01\x02", "\x10\x20\x30", "\x11\x22"},
      {"\x0F\xF0", "", "\x0F\xF0"},
      {"", "\x01", ""},
      {Bytes("\x00\x81", 2), "\xFF\x18", "\xFF\x99"},
  };
  for (const Case& c : cases) {
    Bytes destination = c.destination;
    overlay_glyph(destination, c.source);
    EXPECT_EQ(destination, c.result);
  }
}

TEST_F(GlyphOps, ShiftFlags) {
  // Ctrl is 4 and left Shift is 2, hence 6. Reading polls the keyboard and stores the result, so
  // it replaces the 34h set by hand further down.
  machine.keyboard.set_held(pc::kCtrl | pc::kLeftShift);
  EXPECT_EQ(read_shift_flags(p), 6);
  EXPECT_EQ(p.screen.shift_state, 6);
  set_shift_flags(p, 0x1234);
  EXPECT_EQ(p.screen.shift_state, 0x34);
  machine.keyboard.set_held(0);
  EXPECT_EQ(read_shift_flags(p), 0);
  EXPECT_EQ(p.screen.shift_state, 0);
}

// With the /BIG option the scratch holds 512 bytes, and patterns of up to 64 dots each way
// are worked on; without it they are left alone (PatternsOfTheWrongShapeAreLeftAlone).
class BigGlyphOps : public GlyphOps {
 protected:
  // The option and the larger scratch are set together: a 64 x 64 pattern takes 8 x 64 = 512
  // bytes, so the flag alone would not provide the room.
  BigGlyphOps() {
    p.big_glyphs = true;
    p.screen.glyph_buffer.assign(kBigGlyphScratch, 0);
  }
};

TEST_F(BigGlyphOps, EveryCodeMatchesTheDotModelUpTo64Dots) {
  for (int w : {1, 24, 25, 31, 32, 33, 40, 48, 57, 63, 64}) {
    for (int h : {1, 2, 24, 25, 47, 64}) {
      for (int code = 0; code <= 7; ++code) {
        SCOPED_TRACE(testing::Message() << "width " << w << " height " << h << " code " << code);
        // Ctrl is held for every code, matching the 4 passed to reference, so code 6 does invert
        // here.
        set_shift_flags(p, 4);
        const Bytes before = random_pattern(rng, w, h);
        Bytes pattern = before;
        transform_glyph(p, pattern, static_cast<int16_t>(w), static_cast<int16_t>(h),
                        static_cast<GlyphOperation>(code));
        ASSERT_EQ(pattern, reference(before, w, h, code, 4));
      }
    }
  }
}

TEST_F(BigGlyphOps, RotateSquareMatchesTheDotModelUpTo64Dots) {
  // Starts where the sizes allowed without the option end.
  for (int n = 25; n <= 64; ++n) {
    SCOPED_TRACE(n);
    const Bytes source = random_pattern(rng, n, n);
    Bytes destination(source.size(), '\x5A');
    rotate_square(p, source, destination, static_cast<int16_t>(n), static_cast<int16_t>(n));
    EXPECT_EQ(destination, turned(source, n));
    Bytes same = source;
    rotate_square(p, same, same, static_cast<int16_t>(n), static_cast<int16_t>(n));
    EXPECT_EQ(same, turned(source, n));
  }
}

TEST_F(BigGlyphOps, PatternsOver64DotsAreLeftAlone) {
  set_shift_flags(p, 4);
  // Exactly a 65 x 65 pattern (9 bytes a row), and more than enough for 65 x 8 and 8 x 65, so only
  // the 64-dot limit can be the reason for refusing.
  Bytes any(9 * 65, '\x5A');
  for (int code = 0; code <= 7; ++code) {
    for (auto [w, h] : {std::pair{65, 8}, {8, 65}}) {
      transform_glyph(p, any, static_cast<int16_t>(w), static_cast<int16_t>(h),
                      static_cast<GlyphOperation>(code));
      EXPECT_EQ(any, Bytes(9 * 65, '\x5A')) << code << " " << w << "x" << h;
    }
  }
  rotate_square(p, any, any, 65, 65);
  EXPECT_EQ(any, Bytes(9 * 65, '\x5A'));
}

using Cell = std::vector<uint8_t>;
// Each image is one byte wide and eight rows high. A set dot is a 7 x 7 block whose blank last
// column and row separate it from its neighbours. The cursor is a plus sign, drawn on a clear dot
// and cut out of a set one: FEh without 18h is E6h, and FEh without 7Eh is 80h.
const Cell kClear{0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00};
const Cell kSet{0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0x00};
const Cell kCursorClear{0x00, 0x18, 0x18, 0x7E, 0x7E, 0x18, 0x18, 0x00};
const Cell kCursorSet{0xFE, 0xE6, 0xE6, 0x80, 0x80, 0xE6, 0xE6, 0x00};

class Magnifier : public GlyphOps {
 protected:
  // The column counts bytes and the row counts pixel rows, so dot (x, y) of a view at (20, 100) is
  // cell(20 + x, 100 + 8 * y).
  Cell cell(int column, int row) const {
    return kdjtest::screen_rect(machine.video.memory, column, row, 1, 8);
  }
};

TEST_F(Magnifier, FourCellImages) {
  // Width 9, height 3: row 0 has dots 0 and 8 and every spare bit set; rows 1, 2 dot 1.
  const Bytes pattern("\x80\xFF\x40\x00\x40\x00", 6);
  machine.video.memory.fill(0x5A);
  set_cursor_cell(p, 9, 3, 1, 1);  // on the set dot (0, 0)
  draw_magnified(p, pattern, 20, 102, 9, 3);
  EXPECT_EQ(cell(20, 100), kCursorSet);  // row 102 starts at 100
  EXPECT_EQ(cell(21, 100), kClear);
  EXPECT_EQ(cell(28, 100), kSet);
  EXPECT_EQ(cell(21, 108), kSet);
  EXPECT_EQ(cell(20, 116), kClear);
  EXPECT_EQ(cell(21, 116), kSet);
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 29, 100), 0x5A);  // spare bits not drawn
  // The first pixel row below the view: 100 + 3 rows of 8.
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 20, 124), 0x5A);
  EXPECT_EQ(kdjtest::screen_byte(machine.video.memory, 19, 100), 0x5A);

  // Drawn over the first view without refilling, so the old cursor at (0, 0) must also turn back
  // into a plain set dot.
  set_cursor_cell(p, 9, 3, 3, 2);  // on the clear dot (2, 1)
  draw_magnified(p, pattern, 20, 100, 9, 3);
  EXPECT_EQ(cell(20, 100), kSet);
  EXPECT_EQ(cell(22, 108), kCursorClear);
  size_t changed = 0;
  // No byte of the four images is 5Ah, so every byte drawn counts as changed: 9 columns x 3 rows x
  // 8 bytes = 216, and not one elsewhere.
  for (uint8_t v : machine.video.memory) changed += v != 0x5A;
  EXPECT_EQ(changed, 9u * 3 * 8);
}

TEST_F(Magnifier, NoCursorCellOutsideThePattern) {
  const Bytes pattern("\xA0\x40", 2);  // width 3, height 2
  // Each of these stores a distance of 0 in at least one direction, one past the right or bottom
  // edge, so the cells must all be plain images.
  for (auto [w, h, column, row] : {std::tuple{0, 0, 1, 1}, {3, 2, 4, 1}, {3, 2, 1, 3}}) {
    set_cursor_cell(p, static_cast<int16_t>(w), static_cast<int16_t>(h),
                    static_cast<int16_t>(column), static_cast<int16_t>(row));
    draw_magnified(p, pattern, 0, 0, 3, 2);
    const Cell expected[2][3] = {{kSet, kClear, kSet}, {kClear, kSet, kClear}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) EXPECT_EQ(cell(x, 8 * y), expected[y][x]) << x << "," << y;
    }
  }
}

// A 64-dot glyph's cells of 3 pixels stay in video memory too, wherever the view is put.
TEST_F(Magnifier, SmallCellsStayInVideoMemory) {
  machine.video.memory.fill(0x5A);
  const Bytes pattern(512, '\xFF');
  set_cursor_cell(p, 64, 64, 64, 64);
  for (auto [column, row] :
       {std::pair{70, 300}, {-30, -100}, {79, 396}, {32767, 32767}, {-32768, 0}})
    draw_magnified(p, pattern, static_cast<int16_t>(column), static_cast<int16_t>(row), 64, 64);
  for (int bank = 0; bank < 4; ++bank) {
    // A bank has 2000h = 8192 bytes. The 192 from 8000 on must still hold the filler, wherever the
    // view was placed.
    for (int i = 8000; i < 0x2000; ++i) ASSERT_EQ(machine.video.memory[0x2000 * bank + i], 0x5A);
  }
}

TEST_F(Magnifier, StaysInVideoMemory) {
  machine.video.memory.fill(0x5A);
  const Bytes pattern(72, '\xFF');
  // The view would reach column 93 and row 491 from here. The next two calls start it at negative
  // positions and at the top of the int16_t range, where adding a cell's offset no longer fits 16
  // bits.
  draw_magnified(p, pattern, 70, 300, 24, 24);
  draw_magnified(p, pattern, -30, -100, 24, 24);
  draw_magnified(p, pattern, 32767, 32767, 24, 24);
  for (int bank = 0; bank < 4; ++bank) {
    for (int i = 8000; i < 0x2000; ++i) ASSERT_EQ(machine.video.memory[0x2000 * bank + i], 0x5A);
  }
}

}  // namespace
}  // namespace kdj
