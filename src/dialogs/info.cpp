#include "dialogs/info.h"

#include <string>

#include "rebuild/rebuild.h"
#include "screen/graphics.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

// The file name part of the path, at most 12 bytes; a double-byte character that would be
// cut in half is left out whole.
Bytes shown_file_name(const Bytes& path) {
  size_t start = static_cast<size_t>(file_name_offset(path) - 1);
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
  // インフォメーション
  draw_text(p,
            " \x83"
            "C\x83\x93\x83t\x83H\x83\x81\x81[\x83V\x83\x87\x83\x93 ",
            20, 110, 0);
  draw_text(p, "File name:" + shown_file_name(p.font_path), 19, 144, 0);
  draw_text(p, "\x83t\x83H\x83\x93\x83g\x8F\xEE\x95\xF1", 19, 178, 0);  // フォント情報
  draw_text(p, p.font.code_type != 0 ? "Type  : sjis" : "Type  : ascii", 22, 198, 0);
  draw_text(p, "Width :" + decimal(p.font.glyph_width), 22, 214, 0);
  draw_text(p, "Height:" + decimal(p.font.glyph_height), 22, 230, 0);
  draw_text(p, "Name  : " + p.font.font_name, 22, 262, 0);
  if (p.font.font_name != kHeaderlessName) {
    // Nameは[ F2 ]キーで変更 / できます.
    draw_text(p, "Name\x82\xCD[ F2 ]\x83L\x81[\x82\xC5\x95\xCF\x8DX", 19, 290, 0);
    draw_text(p, "\x82\xC5\x82\xAB\x82\xDC\x82\xB7.", 19, 308, 0);
  }
  draw_text(p, "Push any key", 24, 346, 0);

  p.last_key = poll_key(p);
  flush_keyboard(p);
  fill_box(p, 15, 20, 44, 92, 0);
}

}  // namespace kdj
