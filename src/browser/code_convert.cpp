// Placeholder bodies until this file's owner lands the real ones.
#include "browser/code_convert.h"

namespace kdj {

uint16_t sjis_to_jis(uint16_t) {
  return 0;
}
uint16_t jis_to_sjis(uint16_t) {
  return 0;
}
uint16_t shift_bits(uint16_t v, int16_t, int16_t) {
  return v;
}
int16_t word_bit(uint16_t&, int16_t, int16_t) {
  return 0;
}

}  // namespace kdj
