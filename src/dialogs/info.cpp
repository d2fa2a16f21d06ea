// Placeholder bodies until this file's owner lands the real ones.
#include "dialogs/info.h"

namespace kdj {

void show_info(Program&) {}

}  // namespace kdj
