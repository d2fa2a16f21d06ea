// kdj-font on the largest real font (ILGZ32XB.FNT: 32 x 32 dots, 8836 glyphs): the whole
// commands, and the library's parts alone, beside the time to read the file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fonttool/tool.h"
#include "fontx/bdf.h"
#include "fontx/c_header.h"
#include "fontx/png_sheet.h"
#include "fontx/reader.h"
#include "fontx/repair.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;

fs::path largest_font() {
  return fs::path(KDJ_SOURCE_DIR) / "tests" / "fixtures" / "ILGZ32XB.FNT";
}

int command(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  return fonttool::run(args, out, err);
}

void BM_FontToolReadFile(benchmark::State& state) {
  const fs::path font = largest_font();
  if (!fs::exists(font)) return state.SkipWithError(("missing " + font.string()).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(kdjtest::read_file(font));
}

void BM_FontToolCheck(benchmark::State& state) {
  const fs::path font = largest_font();
  if (!fs::exists(font)) return state.SkipWithError(("missing " + font.string()).c_str());
  for (auto _ : state) benchmark::DoNotOptimize(command({"check", "--json", font.string()}));
}

// Export by the command: read, convert, write beside and rename (with fsync).
void BM_FontToolExport(benchmark::State& state, const char* extension) {
  const fs::path font = largest_font();
  if (!fs::exists(font)) return state.SkipWithError(("missing " + font.string()).c_str());
  const fs::path dir = kdjtest::temp_dir();
  const std::string out = (dir / (std::string("out.") + extension)).string();
  for (auto _ : state) {
    if (command({"export", font.string(), "--force", "-o", out}) != 0)
      return state.SkipWithError("export failed");
  }
  fs::remove_all(dir);
}

// The library alone, in memory: load the glyphs and make the export.
void BM_FontxExportInMemory(benchmark::State& state, const char* format) {
  const fs::path font = largest_font();
  if (!fs::exists(font)) return state.SkipWithError(("missing " + font.string()).c_str());
  const std::string bytes = kdjtest::read_file(font);
  const std::string name(format);
  for (auto _ : state) {
    fontx::MemorySource source(bytes);
    const fontx::Reading reading = fontx::read(source);
    if (name == "c") {
      fontx::CHeaderFacts facts{reading.name,        reading.width,      reading.height, 1,
                                reading.block_count, reading.glyph_count};
      benchmark::DoNotOptimize(fontx::c_header(bytes, facts, {"ilgz32xb", "ILGZ32XB.FNT"}));
      continue;
    }
    result::Result<fontx::Font, fontx::LoadError> loaded = fontx::load(reading, source);
    if (name == "bdf")
      benchmark::DoNotOptimize(fontx::write_bdf(*loaded, {}));
    else
      benchmark::DoNotOptimize(fontx::png_sheet(*loaded, {}));
  }
}

// The library's repair, in memory, of a double-byte fixture with one table entry dropped (its
// glyphs left where they are): the missing block's placement weighed over every run of codes
// the gap can hold, without a reference font, as the fuzz target repairs.
void BM_FontxRepairMissingBlock(benchmark::State& state, const char* name, bool first) {
  const fs::path font = fs::path(KDJ_SOURCE_DIR) / "tests" / "fixtures" / name;
  std::string bytes = kdjtest::read_file(font);
  if (bytes.size() < 22 || bytes[16] != 1 || static_cast<uint8_t>(bytes[17]) < 2)
    return state.SkipWithError(("missing or not double-byte: " + font.string()).c_str());
  const size_t count = static_cast<uint8_t>(bytes[17]);
  bytes.erase(first ? 18 : 18 + 4 * (count - 1), 4);
  bytes[17] = static_cast<char>(count - 1);
  for (auto _ : state) {
    fontx::MemorySource source(bytes);
    benchmark::DoNotOptimize(fontx::repair(fontx::read(source), source));
  }
}

BENCHMARK(BM_FontToolReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontToolCheck)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontToolExport, bdf, "bdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontToolExport, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontToolExport, c, "h")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxExportInMemory, bdf, "bdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxExportInMemory, png, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxExportInMemory, c, "c")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxRepairMissingBlock, unscii8_first, "unscii-8.fnt", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxRepairMissingBlock, unscii8_last, "unscii-8.fnt", false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxRepairMissingBlock, shnmk16_first, "shnmk16.fnt", true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FontxRepairMissingBlock, ilgz16xb_last, "ILGZ16XB.FNT", false)
    ->Unit(benchmark::kMillisecond);

}  // namespace
