#include "fontx/writer.h"

namespace fontx {

std::string unsound(const Font& font) {
  if (font.name.size() != kNameLength) return "the name is not 8 bytes";
  if (font.width < 1 || font.width > 255 || font.height < 1 || font.height > 255)
    return "the size is not 1 to 255 dots each way";
  if (font.double_byte()) {
    if (font.blocks.empty()) return "the font has no blocks";
    if (font.blocks.size() > kMaxBlocks) return "the font has more than 255 blocks";
    for (size_t i = 0; i < font.blocks.size(); ++i) {
      const Block& b = font.blocks[i];
      if (b.last < b.first) return "a block ends before it starts";
      if (i > 0 && b.first <= font.blocks[i - 1].last)
        return "the blocks are not ascending and disjoint";
    }
  } else if (!font.blocks.empty()) {
    return "a single-byte font has blocks";
  }
  if (font.glyphs.size() != font.glyph_count() * font.glyph_size())
    return "the glyph data does not match the blocks";
  return {};
}

std::optional<std::string> encode(const Font& font, std::string* why) {
  std::string problem = unsound(font);
  if (!problem.empty()) {
    if (why) *why = problem;
    return std::nullopt;
  }
  std::string out = "FONTX2" + font.name;
  out.push_back(static_cast<char>(font.width));
  out.push_back(static_cast<char>(font.height));
  out.push_back(static_cast<char>(font.code_type));
  if (font.double_byte()) {
    out.push_back(static_cast<char>(font.blocks.size()));
    for (const Block& b : font.blocks) {
      for (uint16_t v : {b.first, b.last}) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
      }
    }
  }
  out += font.glyphs;
  return out;
}

}  // namespace fontx
