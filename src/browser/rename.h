#pragma once

#include "startup/program.h"

namespace kdj {

void rename_font(Program& p);

}  // namespace kdj
