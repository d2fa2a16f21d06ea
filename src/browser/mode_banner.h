#pragma once

#include "program/program.h"

namespace kdj {

void show_mode_banner(Program& p);

}  // namespace kdj
