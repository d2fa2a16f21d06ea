// Placeholder bodies until this file's owner lands the real ones.
#include "screen/text_output.h"

namespace kdj {

void draw_text(Program&, const Bytes&, int16_t, int16_t, int16_t) {}

}  // namespace kdj
