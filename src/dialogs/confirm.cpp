#include "dialogs/confirm.h"

#include "program/sjis_literal.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/text_output.h"

namespace kdj {

void ask_yes_no(Program& p) {
  flush_keyboard(p);
  const bool framed = p.confirm_inline == 0;
  int16_t button_row;
  if (framed) {
    fill_box(p, 54, 64, 79, 96, 0);
    draw_frame(p, 55, 256, 79, 380);
    draw_text(p, p.confirm_text, 56, 280, 0);
    draw_text(p, u8"よろしいですか？"_sjis, 58, 300, 0);
    button_row = 336;
  } else {
    draw_text(p, p.confirm_text, 1, 288, 0);
    button_row = 288;
  }

  for (;;) {
    const int16_t yes = p.confirm_answer == Answer::yes ? 1 : 0;
    const int16_t no = 1 - yes;
    draw_text(p, u8" は い "_sjis, 59, button_row, yes);
    draw_text(p, u8" いいえ "_sjis, 68, button_row, no);
    draw_text(p, "Y", 58, button_row, yes);
    draw_text(p, "N", 67, button_row, no);

    p.last_key = poll_key(p);
    const Bytes& k = p.last_key;
    if (k == "Y" || k == "y") {
      p.confirm_answer = Answer::yes;
      break;
    }
    if (k == "N" || k == "n" || k == key::esc) {
      p.confirm_answer = Answer::no;
      break;
    }
    if (k == key::left) {
      p.confirm_answer = Answer::yes;
    } else if (k == key::right) {
      p.confirm_answer = Answer::no;
    } else if (k == "\r") {
      break;
    }
  }

  if (!framed) {
    fill_box(p, 0, 72, 79, 75, 0);
    p.confirm_inline = 0;
  }
}

bool ask(Program& p, const Bytes& question, Answer preselected, ConfirmLayout layout) {
  p.confirm_text = question;
  p.confirm_inline = layout == ConfirmLayout::one_line ? 1 : 0;
  p.confirm_answer = preselected;
  ask_yes_no(p);
  return p.confirm_answer == Answer::yes;
}

}  // namespace kdj
