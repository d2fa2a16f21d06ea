#pragma once

#include "startup/program.h"

namespace kdj {

void show_mode_banner(Program& p);

}  // namespace kdj
