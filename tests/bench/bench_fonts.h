// The fonts of the whole-program benchmarks, the same in process (program_bench.cpp) and for
// tools/bench.sh's kdj-replay runs (kdj-bench-fonts writes them): JIS24.FNT, every JIS X 0208
// code at 24 x 24, to edit; and for the font driver ANK16.FNT (8 x 16), KNJ16.FNT (16 x 16,
// every code) and DRV24.FNT (24 x 24, every third JIS row). Glyphs are default_glyph's.
#pragma once

#include <filesystem>
#include <string>

#include "jis_rows.h"
#include "rebuild/rebuild.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjbench {

inline kdjtest::CodeBlocks jis_blocks(bool (*row_wanted)(int)) {
  return kdj::derive_blocks(bitmap_of_rows(row_wanted));
}

// Writes the fonts into `dir`; returns the driver's font list (KDJ_FONTS).
inline std::string write_program_fonts(const std::filesystem::path& dir) {
  using kdjtest::fontx2_double, kdjtest::fontx2_single, kdjtest::write_file;
  const kdjtest::CodeBlocks every = jis_blocks([](int) { return true; });
  write_file(dir / "JIS24.FNT", fontx2_double("JIS24", 24, 24, every));
  write_file(dir / "ANK16.FNT", fontx2_single("ANK16", 8, 16));
  write_file(dir / "KNJ16.FNT", fontx2_double("KNJ16", 16, 16, every));
  write_file(dir / "DRV24.FNT",
             fontx2_double("DRV24", 24, 24, jis_blocks([](int row) { return row % 3 == 0; })));
  return (dir / "ANK16.FNT").string() + ":" + (dir / "KNJ16.FNT").string() + ":" +
         (dir / "DRV24.FNT").string();
}

}  // namespace kdjbench
