// The screens name the PC's keys (pc/keys.h) as key::.
#pragma once

#include "pc/keys.h"

namespace kdj {

namespace key = pc::key;

}  // namespace kdj
