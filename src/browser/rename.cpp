// Placeholder bodies until this file's owner lands the real ones.
#include "browser/rename.h"

namespace kdj {

void rename_font(Program&) {}

}  // namespace kdj
