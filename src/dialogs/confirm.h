#pragma once

#include "program/program.h"

namespace kdj {

void ask_yes_no(Program& p);

}  // namespace kdj
