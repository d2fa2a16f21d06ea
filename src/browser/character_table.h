// The character table: the main screen, its navigation and two-stroke commands.
#pragma once

#include "program/program.h"

namespace kdj {

extern const char kTitleBanner[];  // 51 characters, " KD ver 0.27a ..."

void browse_characters(Program& p);

}  // namespace kdj
