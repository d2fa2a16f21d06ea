// Placeholder bodies until this file's owner lands the real ones.
#include "browser/mode_banner.h"

namespace kdj {

void show_mode_banner(Program&) {}

}  // namespace kdj
