// Rebuild of a 24 x 24 font marked with every JIS X 0208 code, of which the old file lacks
// every third row: about a third of the glyphs come from the font driver.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codemap/harness.h"
#include "jis_rows.h"
#include "rebuild/rebuild.h"

namespace {

using namespace kdjtest;
using kdjbench::bitmap_of_rows;

void BM_RebuildJisX0208Font24(benchmark::State& state) {
  const std::filesystem::path dir = temp_dir();
  const std::vector<uint16_t> all = bitmap_of_rows([](int) { return true; });
  const std::vector<uint16_t> old_rows = bitmap_of_rows([](int row) { return row % 3 != 0; });

  const std::filesystem::path driver = dir / "DRIVER24.FNT";
  write_file(driver, fontx2_double("DRIVER", 24, 24, kdj::derive_blocks(all)));
  pc::PcConfig config;
  config.fonts = driver.string();
  Harness h(config);
  h.open_font(dir / "OLD24.FNT", fontx2_double("OLD24", 24, 24, kdj::derive_blocks(old_rows)));

  int64_t glyphs = 0;
  for (auto _ : state) {
    h.p.browser.code_bitmap = all;
    h.p.browser.bitmap_built = true;
    h.p.browser.bitmap_changed = true;
    h.machine.keyboard.set_held(pc::kLeftShift);
    h.trace.clear();
    kdj::rebuild_font(h.p, "\r");
    glyphs += 94 * 94;
  }
  state.SetItemsProcessed(glyphs);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RebuildJisX0208Font24)->Unit(benchmark::kMillisecond);

}  // namespace
