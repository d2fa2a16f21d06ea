// Placeholder bodies until this file's owner lands the real ones.
#include "browser/character_table.h"

namespace kdj {

const char kTitleBanner[] = " KD ver 0.27a ";
void browse_characters(Program& p) {
  p.current.stored_pattern.clear();
}
int16_t blink_phase(Program& p) {
  return (p.pc.timer.ticks() & 8) ? 8 : 0;
}

}  // namespace kdj
