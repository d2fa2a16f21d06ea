#include <gtest/gtest.h>

#include "editor_support.h"
#include "pc/sjis.h"
#include "screen/graphics.h"
#include "screen/text_output.h"
#include "support/fonts.h"

namespace kdjtest {
namespace {

// Draws a magnifier cell by cell from the cell images, the cursor on (cx, cy) or nowhere.
void magnify(kdj::Program& q, const Glyph& g, int column, int row, int cx, int cy) {
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      const bool cursor = x == cx && y == cy;
      const auto& image = g.dot(x, y) ? (cursor ? kCursorSetCell : kSetCell)
                                      : (cursor ? kCursorClearCell : kClearCell);
      for (int line = 0; line < 8; ++line)
        q.pc.video.memory[screen_offset(column + x, row + 8 * y + line)] = image[line];
    }
}

void text(kdj::Program& q, const std::string& utf8, int column, int row, int attribute) {
  kdj::draw_text(q, pc::utf8_to_sjis(utf8), static_cast<int16_t>(column), static_cast<int16_t>(row),
                 static_cast<int16_t>(attribute));
}

// The editor's screen at its first poll, built from the primitives in the documented order.
std::vector<uint8_t> expected_screen(int w, int h, const Glyph& edit, const Glyph& reference,
                                     const std::string& code_line_utf8, int jis_column,
                                     const std::string& jis_utf8) {
  pc::Pc machine;
  kdj::Program q(machine);
  kdj::init_font_driver(q);
  const auto W = static_cast<int16_t>(w), H = static_cast<int16_t>(h);
  kdj::fill_box(q, 0, 80, 79, 95, 0xFF);
  kdj::draw_text(q, std::string(80, '\x06'), 0, 304, 1);
  text(q, " 機 能 説 明 ", 34, 304, 1);
  text(q, "[ F1 ]   メニュー１", 7, 320, 1);
  text(q, "[ F2 ]   メニュー２", 7, 340, 1);
  text(q, "[SHIFT]  Dot ON/OFF", 7, 360, 1);
  text(q, "カーソル移動", 52, 344, 1);
  text(q, "Ｗ　Ｅ  Ｒ", 67, 320, 1);
  text(q, "Ｓ←  →Ｄ", 67, 344, 1);
  text(q, "↑", 71, 336, 1);
  text(q, "↓", 71, 352, 1);
  text(q, "Ｚ  Ｘ  Ｃ", 67, 368, 1);
  kdj::draw_frame(q, 10, 64, static_cast<int16_t>(10 + W), static_cast<int16_t>(64 + 8 * H));
  text(q, "参照画面", w / 3 + 45, 40, 0);
  magnify(q, reference, 47, 64, -1, -1);
  kdj::draw_glyph(q, reference.bytes, 42, 64, W, H, 0);
  kdj::draw_frame(q, 47, 64, static_cast<int16_t>(47 + W), static_cast<int16_t>(64 + 8 * H));
  if (!jis_utf8.empty()) text(q, jis_utf8, jis_column, 40, 0);
  text(q, code_line_utf8, 10, 40, 0);
  magnify(q, edit, 10, 64, 0, 0);
  kdj::draw_glyph(q, edit.bytes, static_cast<int16_t>(w + 11), 64, W, H, 0);
  text(q, "[  1,  1]", 18, 0, 1);
  return {machine.video.memory.begin(), machine.video.memory.end()};
}

TEST(EditorScreen, IsBuiltAsLaidOutForEveryWidth) {
  for (int w = 1; w <= 24; ++w) {
    for (int h : {1, 16, 24}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      BareEditor e(w, h);
      const Glyph edit(w, h, default_glyph(0x8140, w, h));
      const Glyph reference(w, h, default_glyph(0x889F, w, h));
      e.p.current.stored_pattern = edit.bytes;
      e.p.reference_pattern = reference.bytes;
      e.p.current.sjis = 0x8140;
      e.p.current.jis = 0x2121;
      // Leftovers of the character table above the help block are cleared.
      kdj::fill_box(e.p, 0, 4, 79, 76, 0xFF);
      EXPECT_FALSE(e.run());
      EXPECT_EQ(e.p.edit_pattern, edit.bytes);
      const auto expected = expected_screen(w, h, edit, reference, "Sjis:8140", 21, "JIS:2121");
      EXPECT_EQ(rect_diff(e.screen(), expected, 0, 0, 80, 400), "");
      EXPECT_TRUE(e.p.edit_mode.empty());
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
    const auto expected = expected_screen(8, 16, Glyph(8, 16), Glyph(8, 16), "Ascii:AA", 0, "");
    EXPECT_EQ(rect_diff(e.screen(), expected, 0, 40, 80, 16), "");
  }
  {
    BareEditor e(16, 16);
    e.p.current.sjis = 0x00A5;
    e.p.current.jis = 0;
    EXPECT_FALSE(e.run());
    const auto expected = expected_screen(16, 16, Glyph(16, 16), Glyph(16, 16), "Sjis:00A5", 0, "");
    EXPECT_EQ(rect_diff(e.screen(), expected, 0, 40, 80, 16), "");
  }
}

}  // namespace
}  // namespace kdjtest
