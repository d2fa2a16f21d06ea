#include <gtest/gtest.h>

#include "editor_support.h"
#include "support/fonts.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

// A dot editor on the glyph of 8140h, with the glyph of 889Fh in the reference pane, its
// screen at the first poll. Leftovers of the character table above the help block are
// there before it opens: the editor clears them.
struct FirstScreen {
  BareEditor e;
  Glyph edit, reference;

  FirstScreen(int w, int h)
      : e(w, h),
        edit(w, h, default_glyph(0x8140, w, h)),
        reference(w, h, default_glyph(0x889F, w, h)) {
    e.p.current.stored_pattern = edit.bytes;
    e.p.reference_pattern = reference.bytes;
    e.p.current.sjis = 0x8140;
    e.p.current.jis = 0x2121;
    for (int y = 16; y < 308; ++y)
      for (int x = 0; x < 80; ++x) e.machine.video.memory[screen_offset(x, y)] = 0xFF;
    EXPECT_FALSE(e.run());
  }
};

// Widths and heights on both sides of a byte's edge, the smallest and the largest.
TEST(EditorScreen, MatchesItsReferenceScreen) {
  struct Size {
    int w, h;
  };
  for (Size s : {Size{1, 1}, Size{7, 14}, Size{8, 16}, Size{9, 15}, Size{12, 12}, Size{16, 16},
                 Size{17, 24}, Size{24, 24}}) {
    const std::string name = "editor-" + std::to_string(s.w) + "x" + std::to_string(s.h);
    SCOPED_TRACE(name);
    FirstScreen f(s.w, s.h);
    EXPECT_EQ(f.e.p.edit_pattern, f.edit.bytes);
    EXPECT_EQ(f.e.p.edit_mode, kdj::EditMode::select);
    EXPECT_EQ(screen_mismatch(screen_pixels(f.e.screen()), name), "");
  }
}

// Every other size: the parts whose place follows from the size, read back from the screen.
TEST(EditorScreen, PartsFollowTheSizeForEveryWidth) {
  for (int w = 1; w <= 24; ++w) {
    for (int h : {1, 16, 24}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      FirstScreen f(w, h);
      const Memory m = f.e.screen();
      // The edit magnifier from column 10 with the cursor on the first dot, the glyph at
      // actual size after it.
      EXPECT_EQ(edit_shown(m, w, h).bytes, f.edit.bytes);
      EXPECT_EQ(cursor_cell(m, w, h), std::make_pair(0, 0));
      EXPECT_EQ(preview_bytes(m, w + 11, 64, w, h), f.edit.bytes);
      // The reference pane: magnified from column 47 without a cursor, at actual size on 42.
      EXPECT_EQ(magnified_pattern(m, 47, 64, w, h).bytes, f.reference.bytes);
      EXPECT_EQ(preview_bytes(m, 42, 64, w, h), f.reference.bytes);
      // The frames' right edges, one column past each magnifier.
      EXPECT_EQ(screen_byte(m, 10 + w, 64), 0xC0);
      EXPECT_EQ(screen_byte(m, 47 + w, 64), 0xC0);
      // The reference pane's title moves with the width.
      EXPECT_TRUE(shows_text(m, kdjtest::sjis("参照画面"), w / 3 + 45, 40, 0));
    }
  }
}

TEST(EditorScreen, A24DotFontFillsColumnsTenToThirtyThree) {
  BareEditor e(24, 24);
  e.p.current.stored_pattern = std::string(72, '\xFF');
  EXPECT_FALSE(e.run());
  const Memory m = e.screen();
  // Magnifier cells of columns 10 .. 33, the frame's right edge on 34, the preview on 35.
  EXPECT_EQ(cell(m, 10, 64), kCursorSetCell);
  for (int column = 11; column <= 33; ++column) EXPECT_EQ(cell(m, column, 64), kSetCell);
  EXPECT_EQ(screen_byte(m, 34, 64), 0xC0);
  EXPECT_EQ(preview_bytes(m, 35, 64, 24, 24), std::string(72, '\xFF'));
  // The reference magnifier spans 47 .. 70, its frame's right edge on 71.
  for (int column = 47; column <= 70; ++column) EXPECT_EQ(cell(m, column, 64), kClearCell);
  EXPECT_EQ(screen_byte(m, 71, 64), 0xC0);
}

TEST(EditorScreen, CodeLineOfASingleByteFontAndOfAZeroJisCode) {
  {
    BareEditor e(8, 16, 0);
    e.p.current.current_page = 1;
    e.p.current.page_index = 0x2A;  // code 80h + 2Ah
    e.p.current.jis = 0x1234;       // not shown for a single-byte font
    EXPECT_FALSE(e.run());
    EXPECT_TRUE(shows_text(e.screen(), "Ascii:AA", 10, 40, 0));
    EXPECT_TRUE(rect_is(e.screen(), 18, 40, 29, 16, 0));
  }
  {
    BareEditor e(16, 16);
    e.p.current.sjis = 0x00A5;
    e.p.current.jis = 0;
    EXPECT_FALSE(e.run());
    EXPECT_TRUE(shows_text(e.screen(), "Sjis:00A5", 10, 40, 0));
    // No JIS field; the reference pane's title stays where it is.
    EXPECT_TRUE(rect_is(e.screen(), 19, 40, 31, 16, 0));
    EXPECT_TRUE(shows_text(e.screen(), kdjtest::sjis("参照画面"), 50, 40, 0));
  }
}

}  // namespace
}  // namespace kdjtest
