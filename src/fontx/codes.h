// The codes FONTX2 files use: Shift-JIS double-byte codes, their JIS X 0208 codes, and their
// Unicode code points, as the codes library (src/codes) has them, and the blocks of
// Shift-JIS files.
#pragma once

#include <cstdint>
#include <span>

#include "codes/sjis.h"
#include "codes/unicode.h"
#include "fontx/font.h"

namespace fontx {

using codes::is_shift_jis_code;
using codes::jis_to_sjis;
using codes::single_byte_unicode;
using codes::sjis_to_jis;
using UnicodeMapping = codes::Mapping;
using UnicodeCodes = codes::UnicodeCodes;

// A block as Shift-JIS files have them: both ends Shift-JIS codes with one lead byte.
bool is_shift_jis_block(const Block& block);

// Whether a double-byte file's blocks hold Unicode code points rather than Shift-JIS codes:
// some block is not a Shift-JIS block and some starts below 8100h, where Shift-JIS has no
// double-byte codes but Unicode has ASCII, Latin and kana.
bool is_unicode_coded(std::span<const Block> blocks);

}  // namespace fontx
