#include "fontx/codes.h"

namespace fontx {

bool is_shift_jis_block(const Block& block) {
  return is_shift_jis_code(block.first) && is_shift_jis_code(block.last) &&
         (block.first >> 8) == (block.last >> 8);
}

}  // namespace fontx
