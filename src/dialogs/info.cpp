#include "dialogs/info.h"

#include <string>

#include "paths/dos_path.h"
#include "program/sjis_literal.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

// The file name part of the path, at most 12 bytes; a double-byte character that would be
// cut in half is left out whole.
Bytes shown_file_name(const Bytes& path) {
  size_t start = static_cast<size_t>(paths::file_name_offset(path) - 1);
  if (start > path.size()) start = path.size();
  const Bytes name = path.substr(start);
  size_t end = 0;
  while (end < name.size()) {
    const size_t width = is_lead_byte(static_cast<uint8_t>(name[end])) ? 2 : 1;
    if (end + width > 12) break;
    end += width;
  }
  return name.substr(0, end);
}

Bytes decimal(int value) {
  return (value < 0 ? "" : " ") + std::to_string(value);
}

}  // namespace

void show_info(Program& p) {
  fill_box(p, 16, 24, 43, 88, 0);
  draw_frame(p, 16, 96, 44, 368);
  draw_text(p, u8" インフォメーション "_sjis, 20, 110, 0);
  draw_text(p, "File name:" + shown_file_name(p.font_path), 19, 144, 0);
  draw_text(p, u8"フォント情報"_sjis, 19, 178, 0);
  draw_text(p,
            p.font.code_type == 0   ? "Type  : ascii"
            : unicode_coded(p.font) ? "Type  : unicode"
                                    : "Type  : sjis",
            22, 198, 0);
  draw_text(p, "Width :" + decimal(p.font.glyph_width), 22, 214, 0);
  draw_text(p, "Height:" + decimal(p.font.glyph_height), 22, 230, 0);
  draw_text(p, "Name  : " + p.font.font_name, 22, 262, 0);
  if (p.font.font_name != kHeaderlessName) {
    draw_text(p, u8"Nameは[ F2 ]キーで変更"_sjis, 19, 290, 0);
    draw_text(p, u8"できます."_sjis, 19, 308, 0);
  }
  draw_text(p, "Push any key", 24, 346, 0);

  poll_key(p);
  flush_keyboard(p);
  fill_box(p, 15, 20, 44, 92, 0);
}

}  // namespace kdj
