#pragma once

#include "program/program.h"

namespace kdj {

void rename_font(Program& p);

}  // namespace kdj
