// The character table of glyphs over 24 dots through kdj-replay: the real 32-dot fonts of a
// display library and fonts of 25 to 64 dots, their cells at real size, the pages they are
// cut into, the cursor's moves, the page scroll and the jump, and the dialogs drawn over them.
#include <gtest/gtest.h>

#include "big_support.h"

namespace kdjtest {
namespace {

std::vector<uint8_t> drawn(const std::string& glyph, int w, bool reverse = false) {
  std::vector<uint8_t> out(glyph.begin(), glyph.end());
  const int n = (w + 7) / 8;
  for (size_t i = 0; i < out.size(); ++i) {
    if (reverse) out[i] = static_cast<uint8_t>(~out[i]);
    if (static_cast<int>(i % n) == n - 1 && w % 8)
      out[i] &= static_cast<uint8_t>(0xFF << (8 - w % 8));
  }
  return out;
}

std::vector<uint8_t> cell_at(Memory m, const BigSize& s, int k) {
  return screen_rect(m, 6 + s.column_pitch * (k % s.columns), 48 + s.row_pitch * (k / s.columns),
                     s.stride(), s.h);
}

// The page of `count` codes from `first` shown in full: its cells, the filler cells after them
// in the last row, its row labels and the column header.
void expect_page(Memory m, const BigSize& s, const FontxView& f, uint16_t first, int count) {
  for (int k = 0; k < count; ++k)
    ASSERT_EQ(cell_at(m, s, k), drawn(f.glyph(static_cast<uint16_t>(first + k)), s.w))
        << "cell " << k;
  for (int k = count; k % s.columns != 0; ++k)
    EXPECT_EQ(cell_at(m, s, k), drawn(std::string(s.bytes(), '\x55'), s.w)) << "filler " << k;
  const int rows = (count + s.columns - 1) / s.columns;
  for (int r = 0; r < rows; ++r)
    EXPECT_TRUE(shows_text(m, hex4(first + s.columns * r), 1, 48 + s.row_pitch * r, 0)) << r;
  // Nothing of a longer page is left below the last row.
  const int below = 48 + s.row_pitch * rows;
  EXPECT_TRUE(rect_is(m, 0, below, 54, 384 - below, 0));
  for (int c = 0; c < s.columns; ++c) {
    const char label[3] = {'+', "0123456789ABCDEF"[c], 0};
    EXPECT_TRUE(shows_text(m, label, 6 + s.column_pitch * c, 24, 0)) << label;
  }
}

TEST(BigTable, A32DotShiftJisFontOfADisplayLibrary) {
  const std::string font = read_file(fixture_font("ILGZ32XB.FNT"));
  ASSERT_FALSE(font.empty());
  const FontxView f(font);
  const BigSize& s = big_size(32, 32);
  // Block 0 is 8140h-817Eh (63 codes), block 1 8180h-81FCh (125): pages of 120 and 5.
  const BigRun t = run_big(font,
                           "dump p0\nshot p0\nkey PgDn\ndump p1\nshot p1\nkey PgDn\ndump p2\n"
                           "key Up\ndump up\n" +
                               key_lines({"Esc", "y"}));
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("p0"), "big-table-ILGZ32XB"), "");
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("p1"), "big-table-ILGZ32XB-page1"), "");
  expect_page(t.dump("p0"), s, f, 0x8140, 63);
  expect_page(t.dump("p1"), s, f, 0x8180, 120);
  expect_page(t.dump("p2"), s, f, 0x81F8, 5);
  EXPECT_TRUE(shows_text(t.dump("p1"), "8180", 62, 24, 0));
  // Up from the top row of the page of 5 comes into the page of 120 in the same column, on
  // its last row: index 0 + 12 x 9 = 108, code 81ECh.
  EXPECT_TRUE(shows_text(t.dump("up"), "81EC", 62, 24, 0));
  const Glyph g(32, 32, f.glyph(0x81EC));
  EXPECT_EQ(magnifier_diff(t.dump("up"), 55, 48, g, s.cell, s.span), "");
  const int header = 18 + 4 * 94;
  const int b = 128;
  const auto reads = t.lines("read");
  ASSERT_GE(reads.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(reads.end() - 4, reads.end()),
      (std::vector<std::string>{
          "read FONT.FNT " + std::to_string(header) + " " + std::to_string(63 * b),
          "read FONT.FNT " + std::to_string(header + 63 * b) + " " + std::to_string(120 * b),
          "read FONT.FNT " + std::to_string(header + 183 * b) + " " + std::to_string(5 * b),
          "read FONT.FNT " + std::to_string(header + 63 * b) + " " + std::to_string(120 * b)}));
  EXPECT_TRUE(t.lines("write").empty());
}

TEST(BigTable, A16By32SingleByteFontHasItsTwoPagesOf128) {
  const std::string font = read_file(fixture_font("ILGH32XB.FNT"));
  ASSERT_FALSE(font.empty());
  const FontxView f(font);
  const BigSize& s = big_size(16, 32);
  const BigRun t = run_big(font, "dump p0\nshot p0\nkey PgDn\ndump p1\n" + key_lines({"Esc", "y"}));
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("p0"), "big-table-ILGH32XB"), "");
  expect_page(t.dump("p0"), s, f, 0, 128);
  expect_page(t.dump("p1"), s, f, 128, 128);
  EXPECT_TRUE(shows_text(t.dump("p1"), "  Ascii Code:", 57, 24, 0));
  EXPECT_TRUE(shows_text(t.dump("p1"), "80", 70, 24, 0));
  const auto reads = t.lines("read");
  EXPECT_EQ(reads.back(), "read FONT.FNT " + std::to_string(17 + 128 * 64) + " 8192");
}

// Each size's first page, made with the test's own FONTX2 writer, against its reference
// screen and cell by cell; PgDn shows the next page of what the table holds.
TEST(BigTable, EachSizeShowsAsManyGlyphsAsFit) {
  for (const BigSize& s : kBigSizes) {
    if (s.w == 16) continue;  // the real single-byte font above
    SCOPED_TRACE(s.name());
    const std::string font =
        fontx2_double("BIGFONT", s.w, s.h, {{0x8140, 0x81FC}},
                      [&](uint16_t code) { return framed_glyph(code, s.w, s.h); });
    const FontxView f(font);
    const BigRun t =
        run_big(font, "dump p0\nshot p0\nkey PgDn\ndump p1\n" + key_lines({"Esc", "y"}));
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("p0"), "big-table-" + s.name()), "");
    const int n = s.capacity();
    expect_page(t.dump("p0"), s, f, 0x8140, std::min(n, 189));
    if (n < 189)
      expect_page(t.dump("p1"), s, f, static_cast<uint16_t>(0x8140 + n), std::min(n, 189 - n));
    EXPECT_EQ(frame_diff(t.dump("p0"), 55, 48, 55 + s.span, 48 + s.depth), "");
    EXPECT_TRUE(shows_text(t.dump("p0"), " Select Mode ", 60, 248, 1));
  }
}

// 64 x 64: pages of 30 codes, 6 a row. The cursor keys step by the row of the layout, and the
// blinking cursor is drawn in its cell.
TEST(BigTable, CursorKeysStepByTheRowOfTheLayout) {
  const BigSize& s = big_size(64, 64);
  const std::string font = fontx2_double("BIGFONT", 64, 64, {{0x8140, 0x81FC}});
  const FontxView f(font);
  const BigRun t = run_big(font,
                           "key Down Right Right\ndump d1\nticks 8\nwait\ndump blink\n"
                           "key S-Down\ndump d2\nkey Down\ndump d3\nkey Up\ndump d4\n"
                           "key S-Right\ndump d5\nkey S-End\nticks 8\nwait\ndump d6\n" +
                               key_lines({"Esc", "y"}));
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(shows_text(t.dump("d1"), "8148", 62, 24, 0));  // row 1, column 2
  EXPECT_EQ(cell_at(t.dump("blink"), s, 8), drawn(f.glyph(0x8148), 64, true));
  EXPECT_EQ(cell_at(t.dump("blink"), s, 7), drawn(f.glyph(0x8147), 64));
  EXPECT_TRUE(shows_text(t.dump("d2"), "815A", 62, 24, 0));  // the column's lowest: 26
  EXPECT_TRUE(shows_text(t.dump("d3"), "8160", 62, 24, 0));  // next page, column 2
  EXPECT_TRUE(shows_text(t.dump("d4"), "815A", 62, 24, 0));  // back on the last row
  EXPECT_TRUE(shows_text(t.dump("d5"), "815D", 62, 24, 0));  // the row's last
  // Seven pages: six of 30 and one of 9, the last from 81F4h.
  EXPECT_TRUE(shows_text(t.dump("d6"), "81FC", 62, 24, 0));
  expect_page(t.dump("d6"), s, f, 0x81F4, 9);
  EXPECT_EQ(t.lines("read").back(),
            "read FONT.FNT " + std::to_string(22 + 180 * 512) + " " + std::to_string(9 * 512));
}

// Ctrl-Q and an arrow moves every glyph of the page shown, and writes that page in place.
TEST(BigTable, PageScrollWritesThePageItShows) {
  struct Case {
    const char* key;
    int dx, dy;
  };
  for (const BigSize& s : {big_size(64, 64), big_size(25, 25), big_size(64, 8)}) {
    for (Case c :
         {Case{"Left", -1, 0}, Case{"Right", 1, 0}, Case{"Up", 0, -1}, Case{"Down", 0, 1}}) {
      SCOPED_TRACE(s.name() + " " + c.key);
      const std::string font = fontx2_double("BIGFONT", s.w, s.h, {{0x8140, 0x81FC}});
      const BigRun t = run_big(
          font, std::string("key PgDn\nkey ^Q ") + c.key + "\ndump d\n" + key_lines({"Esc", "y"}));
      ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
      const FontxView before(font), after(t.after());
      ASSERT_EQ(t.after().size(), font.size());
      const int n = std::min(s.capacity(), 189);
      const int on_page = std::min(n, 189 - n);
      for (uint16_t code = 0x8140; code <= 0x81FC; ++code) {
        const bool moved = code >= 0x8140 + n && code < 0x8140 + n + on_page;
        const Glyph g(s.w, s.h, before.glyph(code));
        const Glyph want = moved ? g.remap([&](int x, int y) {
          return std::pair{(x - c.dx + s.w) % s.w, (y - c.dy + s.h) % s.h};
        })
                                 : g;
        ASSERT_EQ(Glyph(s.w, s.h, after.glyph(code)).bytes, want.bytes) << std::hex << code;
      }
      EXPECT_EQ(t.lines("write"),
                std::vector<std::string>{"write FONT.FNT " + std::to_string(22 + n * s.bytes()) +
                                         " " + std::to_string(on_page * s.bytes())});
      expect_page(t.dump("d"), s, after, static_cast<uint16_t>(0x8140 + n), on_page);
    }
  }
}

TEST(BigTable, JumpGoesToTheCodesPage) {
  const BigSize& s = big_size(64, 64);
  const std::string font = fontx2_double("BIGFONT", 64, 64, {{0x8140, 0x81FC}});
  const FontxView f(font);
  // 81A0h is code 96 of the block: page 3 (from 819Ah), index 6.
  const BigRun t =
      run_big(font, "key F3\ntext 81A0\nkey Enter\ndump d\n" + key_lines({"Esc", "y"}));
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(shows_text(t.dump("d"), "81A0", 62, 24, 0));
  expect_page(t.dump("d"), s, f, 0x819A, 30);
  EXPECT_EQ(t.lines("read").back(), "read FONT.FNT " + std::to_string(22 + 90 * 512) + " 15360");
}

// The dialogs over a 32-dot table: each against its reference screen, and the table as it was
// once it closes.
TEST(BigTable, DialogsOverThePage) {
  const std::string font = read_file(fixture_font("ILGZ32XB.FNT"));
  ASSERT_FALSE(font.empty());
  const BigRun t = run_big(font,
                           "dump table\nkey Tab\nshot info\nkey x\ndump after-info\n"
                           "key F2\nshot rename\nkey Esc\ndump after-rename\n"
                           "key F3\nshot jump\nkey Esc\ndump after-jump\n"
                           "key ^Q ^P\nshot map\nkey Esc\ndump after-map\n"
                           "key Esc\nshot quit\nkey n\ndump after-quit\n" +
                               key_lines({"Esc", "y"}));
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  for (const char* name : {"info", "rename", "jump", "map", "quit"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(screen_mismatch(t.r.pbm_pixels(name), std::string("big-table-ILGZ32XB-") + name), "");
    EXPECT_EQ(rect_diff(t.dump("table"), t.dump(std::string("after-") + name), 0, 0, 80, 400), "");
  }
  EXPECT_EQ(bytes_diff(t.after(), font), "");
}

}  // namespace
}  // namespace kdjtest
