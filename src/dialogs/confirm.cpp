// Placeholder bodies until this file's owner lands the real ones.
#include "dialogs/confirm.h"

namespace kdj {

void ask_yes_no(Program&) {}

}  // namespace kdj
