// Screen library costs: one mixed line of text, one character-table page of glyphs, and the
// magnifier at 24 x 24 dots (8 pixels a dot) and at 64 x 64 (3 pixels a dot).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/font_driver.h"
#include "screen/glyph_ops.h"
#include "screen/graphics.h"
#include "screen/text_output.h"

namespace {

// A reader with a fixed glyph, so the benchmark measures the drawing and not a font.
class FixedReader : public pc::FontReader {
 public:
  FixedReader(uint8_t width, uint8_t height)
      : width_(width), height_(height), glyph_((width + 7) / 8 * height, 0) {
    for (size_t i = 0; i < glyph_.size(); ++i) glyph_[i] = static_cast<uint8_t>(i * 37 + 11);
  }
  uint16_t read(uint16_t, uint8_t* destination) override {
    std::memcpy(destination, glyph_.data(), glyph_.size());
    return 0;
  }
  uint8_t width() const override { return width_; }
  uint8_t height() const override { return height_; }

 private:
  uint8_t width_, height_;
  std::vector<uint8_t> glyph_;
};

void BM_DrawTextMixedLine(benchmark::State& state) {
  pc::Pc machine;
  kdj::Program p(machine);
  FixedReader single(8, 16), dual(16, 16);
  p.screen.single_byte_reader = &single;
  p.screen.double_byte_reader = &dual;
  // 80 byte columns: 40 single-byte characters and 20 double-byte ones, alternating.
  std::string line;
  for (int i = 0; i < 20; ++i) line += std::string("AB\x88\x9F", 4);
  p.screen.highlight_index = 7;
  for (auto _ : state) {
    kdj::draw_text(p, line, 0, 200, 0);
    benchmark::DoNotOptimize(machine.video.memory.data());
  }
  state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_DrawTextMixedLine);

void BM_DrawGlyphTablePage(benchmark::State& state) {
  pc::Pc machine;
  kdj::Program p(machine);
  std::vector<kdj::Bytes> page(192, kdj::Bytes(72, '\0'));
  for (size_t g = 0; g < page.size(); ++g) {
    for (size_t i = 0; i < 72; ++i) page[g][i] = static_cast<char>(g * 13 + i * 7);
  }
  for (auto _ : state) {
    for (int k = 0; k < 192; ++k) {
      const int row = k / 16, col = k % 16;
      kdj::draw_glyph(p, page[k], static_cast<int16_t>(6 + 3 * col),
                      static_cast<int16_t>(48 + 24 * row), 24, 24, 0);
    }
    benchmark::DoNotOptimize(machine.video.memory.data());
  }
  state.SetItemsProcessed(state.iterations() * 192);
}
BENCHMARK(BM_DrawGlyphTablePage);

// The dot editor's edit magnifier, with the cursor on a dot, as every pass of its loop draws it.
void BM_DrawMagnified(benchmark::State& state) {
  const auto side = static_cast<int16_t>(state.range(0));
  pc::Pc machine;
  kdj::Program p(machine);
  kdj::Bytes pattern(static_cast<size_t>((side + 7) / 8 * side), '\0');
  for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 29 + 5);
  kdj::set_cursor_cell(p, side, side, 5, 7);
  for (auto _ : state) {
    kdj::draw_magnified(p, pattern, 10, 64, side, side);
    benchmark::DoNotOptimize(machine.video.memory.data());
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_DrawMagnified)->Arg(24)->Arg(64);

}  // namespace
