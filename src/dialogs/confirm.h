// The yes/no confirmation dialog.
#pragma once

#include "program/program.h"

namespace kdj {

enum class ConfirmLayout { framed, one_line };

// Asks a question, framed in the lower right or on one line over row 288 (erased after the
// answer), starting from the preselected answer; true for yes.
bool ask(Program& p, const Bytes& question, Answer preselected, ConfirmLayout layout);

}  // namespace kdj
