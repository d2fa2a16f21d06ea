// libFuzzer target: the glyph library's FONTX2 reader alone, in memory, on an arbitrary file
// taken as FONTX2 and as a headerless single-byte font: the block table (wrapped counts,
// reversed, overlapping and Unicode blocks, tables and glyphs cut short) and every glyph of
// the blocks' first and last codes, rendered into buffers of exactly the glyph's size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "glyphs/source.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "FONTX2 reader: %s\n", what);
    std::abort();
  }
}

void render_all(glyphs::GlyphSource& source, glyphs::GlyphKind kind, int width, int height,
                const std::vector<uint16_t>& codes) {
  if (!source.offers(kind, width, height)) return;
  // A FONTX2 glyph is copied whole, so the buffer is zeroed only once.
  std::vector<uint8_t> glyph(static_cast<size_t>((width + 7) / 8) * height);
  for (uint16_t code : codes) source.render(kind, width, height, code, glyph.data());
  // Another size or kind is never rendered.
  std::vector<uint8_t> other(static_cast<size_t>((width + 8) / 8) * (height + 1), 0);
  check(!source.render(kind, width + 1, height, codes.front(), other.data()), "a wider glyph");
  check(!source.render(kind, width, height + 1, codes.front(), other.data()), "a taller glyph");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static codes::UnicodeCodes decoder;
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::vector<uint16_t> single;
  for (int c = 0; c < 256; ++c) single.push_back(static_cast<uint16_t>(c));
  // The first and last codes of the blocks a table holds (up to 64 blocks), their
  // neighbours, and Shift-JIS codes whose Unicode code points Unicode tables name.
  std::vector<uint16_t> codes = {0x8140, 0x82A0, 0x889F, 0x9FFC, 0xE040, 0xFCFC, 0x0000, 0xFFFF};
  for (size_t at = 18; at + 1 < size && codes.size() < 8 + 3 * 128; at += 2) {
    const uint16_t code = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
    codes.insert(codes.end(),
                 {code, static_cast<uint16_t>(code - 1), static_cast<uint16_t>(code + 1)});
  }

  for (bool headerless : {false, true}) {
    auto source = glyphs::open_fontx(bytes, headerless, decoder);
    if (!source) continue;
    if (size >= 17) {
      render_all(*source, glyphs::GlyphKind::single_byte, data[14], data[15], single);
      render_all(*source, glyphs::GlyphKind::double_byte, data[14], data[15], codes);
    }
    if (headerless && size % 256 == 0)
      render_all(*source, glyphs::GlyphKind::single_byte, 8, static_cast<int>(size / 256), single);
  }
  return 0;
}
