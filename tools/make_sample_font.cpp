// Writes the sample font: a 16 x 16 Shift-JIS FONTX2 file of the JIS X 0208 non-kanji rows
// and the level 1 kanji, glyphs from the font driver's fonts (blank where they have none).
//
//   kdj-sample-font OUTPUT
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fontx/writer.h"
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
  fontx::Font font;
  font.name = fontx::name_field("SAMPLE16");
  font.width = font.height = kSize;
  font.code_type = fontx::CodeType::double_byte;
  for (int lead = 0x81; lead <= 0x98; ++lead) {
    if (lead >= 0x85 && lead <= 0x87) continue;  // JIS rows 9 to 15 are unassigned
    font.blocks.push_back(
        {static_cast<uint16_t>(lead << 8 | 0x40), static_cast<uint16_t>(lead << 8 | 0x7E)});
    font.blocks.push_back(
        {static_cast<uint16_t>(lead << 8 | 0x80), static_cast<uint16_t>(lead << 8 | 0xFC)});
  }
  int drawn = 0;
  for (uint16_t code : font.codes()) {
    uint8_t glyph[kGlyphBytes] = {};
    if (face && face->read(code, glyph)) ++drawn;
    font.glyphs.append(reinterpret_cast<const char*>(glyph), sizeof glyph);
  }
  const result::Result<std::string, fontx::WriteError> out = fontx::encode(font);
  if (!out) {
    std::fprintf(stderr, "%s: %s\n", argv[0], out.message().c_str());
    return 1;
  }

  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(out->data(), 1, out->size(), f) == out->size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  std::printf("%s: %zu blocks, %d glyphs from the font driver\n", argv[1], font.blocks.size(),
              drawn);
  return 0;
}
