#include "dialogs/confirm.h"

#include "program/sjis_literal.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/text_output.h"

namespace kdj {

bool ask(Program& p, const Bytes& question, Answer preselected, ConfirmLayout layout) {
  flush_keyboard(p);
  const bool framed = layout == ConfirmLayout::framed;
  int16_t button_row;
  if (framed) {
    fill_box(p, 54, 64, 79, 96, 0);
    draw_frame(p, 55, 256, 79, 380);
    draw_text(p, question, 56, 280, 0);
    draw_text(p, u8"よろしいですか？"_sjis, 58, 300, 0);
    button_row = 336;
  } else {
    draw_text(p, question, 1, 288, 0);
    button_row = 288;
  }

  Answer answer = preselected;
  for (;;) {
    const int16_t yes = answer == Answer::yes ? 1 : 0;
    const int16_t no = 1 - yes;
    draw_text(p, u8" は い "_sjis, 59, button_row, yes);
    draw_text(p, u8" いいえ "_sjis, 68, button_row, no);
    draw_text(p, "Y", 58, button_row, yes);
    draw_text(p, "N", 67, button_row, no);

    const Bytes k = poll_key(p);
    if (k == "Y" || k == "y") {
      answer = Answer::yes;
      break;
    }
    if (k == "N" || k == "n" || k == key::esc) {
      answer = Answer::no;
      break;
    }
    if (k == key::left) {
      answer = Answer::yes;
    } else if (k == key::right) {
      answer = Answer::no;
    } else if (k == "\r") {
      break;
    }
  }

  if (!framed) fill_box(p, 0, 72, 79, 75, 0);
  return answer == Answer::yes;
}

}  // namespace kdj
