#pragma once

#include "startup/program.h"

namespace kdj {

void show_info(Program& p);

}  // namespace kdj
