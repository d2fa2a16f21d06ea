// The blocks of FONTX2 files' codes: Shift-JIS blocks, and whether the blocks hold Unicode code
// points (the codes themselves are the codes library's, src/codes).
#pragma once

#include <cstdint>
#include <span>

#include "fontx/font.h"

namespace fontx {

// A block as Shift-JIS files have them: both ends Shift-JIS codes with one lead byte.
bool is_shift_jis_block(const Block& block);

// Whether a double-byte file's blocks hold Unicode code points rather than Shift-JIS codes:
// some block is not a Shift-JIS block and some starts below 8100h, where Shift-JIS has no
// double-byte codes but Unicode has ASCII, Latin and kana.
bool is_unicode_coded(std::span<const Block> blocks);

}  // namespace fontx
