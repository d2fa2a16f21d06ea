// Where the blocks of the Unicode standard start in the Basic Multilingual Plane: the runs of
// code points a font's converter most often writes as one block of its table.
#pragma once

#include <cstdint>
#include <span>

namespace fontx {

// Ascending: the first code point of each block of Unicode 14.0's Blocks.txt below 10000h, and
// 0020h and 00A0h, where fonts' Basic Latin and Latin-1 runs start.
std::span<const uint16_t> unicode_block_starts();

}  // namespace fontx
