// Writes the sample font: a 16 x 16 Shift-JIS FONTX2 file of the JIS X 0208 non-kanji rows
// and the level 1 kanji, glyphs from the font driver's fonts (blank where they have none).
//
//   kdj-sample-font OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "glyphs/fonts.h"

namespace {

constexpr int kSize = 16;
constexpr int kGlyphBytes = kSize / 8 * kSize;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
    return 2;
  }
  const char* list = std::getenv("KDJ_FONTS");
  glyphs::Fonts fonts(list ? list : "");
  glyphs::Face* face = fonts.face(glyphs::GlyphKind::double_byte, kSize, kSize);
  if (!face) std::fprintf(stderr, "%s: no 16 x 16 font; glyphs left blank\n", argv[0]);

  // Two blocks per lead byte, as real fonts have them: xx40-xx7E and xx80-xxFC.
  std::vector<std::pair<uint16_t, uint16_t>> blocks;
  for (int lead = 0x81; lead <= 0x98; ++lead) {
    if (lead >= 0x85 && lead <= 0x87) continue;  // JIS rows 9 to 15 are unassigned
    blocks.emplace_back(lead << 8 | 0x40, lead << 8 | 0x7E);
    blocks.emplace_back(lead << 8 | 0x80, lead << 8 | 0xFC);
  }

  std::string out = "FONTX2SAMPLE16";
  out += static_cast<char>(kSize);
  out += static_cast<char>(kSize);
  out += '\x01';
  out += static_cast<char>(blocks.size());
  for (auto [first, last] : blocks) {
    for (uint16_t code : {first, last}) {
      out += static_cast<char>(code & 0xFF);
      out += static_cast<char>(code >> 8);
    }
  }
  int drawn = 0;
  for (auto [first, last] : blocks) {
    for (unsigned code = first; code <= last; ++code) {
      uint8_t glyph[kGlyphBytes] = {};
      if (face && face->read(static_cast<uint16_t>(code), glyph)) ++drawn;
      out.append(reinterpret_cast<const char*>(glyph), sizeof glyph);
    }
  }

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  std::printf("%s: %zu blocks, %d glyphs from the font driver\n", argv[1], blocks.size(), drawn);
  return 0;
}
