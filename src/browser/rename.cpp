#include "browser/rename.h"

#include "fontfile/font_bytes.h"
#include "fontx/header.h"
#include "program/sjis_literal.h"
#include "screen/graphics.h"
#include "screen/keys.h"
#include "screen/line_input.h"
#include "screen/text_output.h"

namespace kdj {

void rename_font(Program& p) {
  fill_box(p, 19, 40, 46, 68, 0);
  draw_frame(p, 19, 160, 47, 272);
  draw_frame(p, 29, 208, 37, 224);
  draw_text(p, u8"フォント名を変更します"_sjis, 21, 176, 0);
  draw_text(p, u8"[ Esc ] : 取消し"_sjis, 25, 240, 0);

  Bytes name = p.font.font_name;
  Bytes key;
  do {
    input_line(p, name, key, 14, 30);
  } while (key != key::esc && !name.empty() && name[0] == ' ');

  if (key == "\r" && name != p.font.font_name) {
    Bytes header = read_font_bytes(p, 0, fontx::kSingleByteHeader);
    header.resize(fontx::kSingleByteHeader, '\0');
    // What the write goes over: the header as read, with the name the editor showed.
    const Bytes seen = fontx::with_name(header, p.font.font_name);
    p.font.font_name = name;
    write_font_bytes(p, 0, fontx::with_name(header, name), seen);
  }
  fill_box(p, 18, 36, 47, 68, 0);
}

}  // namespace kdj
