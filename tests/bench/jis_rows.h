// Code bitmaps of whole JIS X 0208 rows, for the benchmarks' fonts.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/code_convert.h"

namespace kdjbench {

// One bit per Shift-JIS code of every JIS row (21h .. 7Eh) that `row_wanted` accepts.
inline std::vector<uint16_t> bitmap_of_rows(bool (*row_wanted)(int)) {
  std::vector<uint16_t> bitmap(4096, 0);
  for (int row = 0x21; row <= 0x7E; ++row) {
    if (!row_wanted(row)) continue;
    for (int cell = 0x21; cell <= 0x7E; ++cell) {
      const uint16_t c = kdj::lax_jis_to_sjis(static_cast<uint16_t>(row << 8 | cell));
      bitmap[c >> 4] |= static_cast<uint16_t>(1u << (c & 15));
    }
  }
  return bitmap;
}

}  // namespace kdjbench
