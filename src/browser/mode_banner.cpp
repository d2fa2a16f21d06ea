#include "browser/mode_banner.h"

#include "program/sjis_literal.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

// A separator of the arrow-key picture: 8 x 15 dots, a blank top row, then v on every row.
Bytes separator(uint8_t v) {
  Bytes g(15, static_cast<char>(v));
  g[0] = '\0';
  return g;
}

}  // namespace

void show_mode_banner(Program& p) {
  fill_box(p, 54, 64, 79, 96, 0);
  draw_frame(p, 55, 256, 79, 380);

  switch (p.edit_mode) {
    case EditMode::select:
      if (p.font.read_only) {
        draw_text(p, " Readonly Mode ", 59, 248, 1);
      } else {
        draw_text(p, " Select Mode ", 60, 248, 1);
      }
      break;
    case EditMode::save:
      draw_text(p, " Save Mode ", 61, 248, 1);
      break;
    case EditMode::impose:
      draw_text(p, " Impose Mode ", 60, 248, 1);
      break;
    case EditMode::view:
      draw_text(p, " View Mode ", 61, 248, 1);
      break;
  }

  draw_text(p, u8"↑"_sjis, 60, 272, 1);
  draw_text(p, u8"←"_sjis, 57, 292, 1);
  draw_text(p, u8"↓"_sjis, 60, 292, 1);
  draw_text(p, u8"→"_sjis, 63, 292, 1);
  const Bytes both = separator(0x81), right = separator(0x01), left = separator(0x80);
  draw_glyph(p, both, 59, 292, 8, 15, 0);
  draw_glyph(p, both, 62, 292, 8, 15, 0);
  draw_glyph(p, right, 59, 272, 8, 15, 0);
  draw_glyph(p, right, 56, 292, 8, 15, 0);
  draw_glyph(p, left, 62, 272, 8, 15, 0);
  draw_glyph(p, left, 65, 292, 8, 15, 0);
  draw_text(p, u8": 選  択"_sjis, 68, 284, 0);

  draw_text(p, u8"[PgUp]/[PgDn]: 頁選択"_sjis, 55, 312, 0);
  draw_text(p, u8"[Enter]   : 決  定"_sjis, 58, 328, 0);
  draw_text(p, u8"[ Esc ]   : 取消し"_sjis, 58, 344, 0);
  draw_text(p, "[ Tab ]   :  Info ", 58, 360, 0);

  flush_keyboard(p);
}

}  // namespace kdj
