/*
 * Classifies code blocks as Shift-JIS or Unicode; the Unicode test's two conditions may be met by
 * different blocks, and an empty list gives false.
 */
#include "fontx/codes.h"

#include "codes/sjis.h"

namespace fontx {

bool is_shift_jis_block(const Block& block) {
  return codes::is_shift_jis_code(block.first) && codes::is_shift_jis_code(block.last) &&
         (block.first >> 8) == (block.last >> 8);
}

bool is_unicode_coded(std::span<const Block> blocks) {
  bool not_sjis = false, low = false;
  for (const Block& b : blocks) {
    not_sjis |= !is_shift_jis_block(b);
    low |= b.first < 0x8100;
  }
  return not_sjis && low;
}

}  // namespace fontx
