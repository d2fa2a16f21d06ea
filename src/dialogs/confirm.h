// The yes/no confirmation dialog.
#pragma once

#include "program/program.h"

namespace kdj {

// Asks confirm_text, framed or on one line (confirm_inline, reset after a one-line use),
// starting from confirm_answer, and leaves the answer there.
void ask_yes_no(Program& p);

enum class ConfirmLayout { framed, one_line };

// ask_yes_no for one question with its preselected answer; true for yes.
bool ask(Program& p, const Bytes& question, Answer preselected, ConfirmLayout layout);

}  // namespace kdj
