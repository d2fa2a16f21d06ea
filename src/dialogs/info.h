#pragma once

#include "program/program.h"

namespace kdj {

void show_info(Program& p);

}  // namespace kdj
