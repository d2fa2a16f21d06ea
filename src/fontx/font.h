// A FONTX2 font as data: the header fields, the block table and the glyphs, and the run
// arithmetic that turns a set of codes into blocks. Knows nothing of files or of any program.
//
// A glyph is ((width + 7) / 8) * height bytes: rows top to bottom, each row padded to whole
// bytes, bit 7 the leftmost dot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontx/header.h"

namespace fontx {

enum class CodeType : uint8_t { single_byte = 0, double_byte = 1 };

inline size_t glyph_size(int width, int height) {
  return static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height);
}

// Whether a glyph has dots set past its width, in the spare bits of its rows' last bytes:
// no reader shows them, and the exports drop them.
bool has_padding_dots(std::string_view glyph, int width);

// A font as a sound file holds it. For a single-byte font `blocks` is empty and `glyphs`
// holds 256 glyphs; for a double-byte font `glyphs` holds the glyphs of the blocks in order.
// Nothing here enforces soundness: see writer.h.
struct Font {
  std::string name = std::string(kNameLength, ' ');  // the 8 name bytes as stored
  int width = 0, height = 0;
  CodeType code_type = CodeType::single_byte;
  std::vector<Block> blocks;
  std::string glyphs;

  bool double_byte() const { return code_type == CodeType::double_byte; }
  size_t glyph_size() const { return fontx::glyph_size(width, height); }
  // Glyphs the header and blocks account for (256 for a single-byte font).
  size_t glyph_count() const;
  // The index of a code's glyph (the first block that holds it wins), or nullopt.
  std::optional<size_t> index_of(uint16_t code) const;
  // The bytes of glyph `index`; empty when `glyphs` does not hold it whole.
  std::string_view glyph(size_t index) const;
  // The glyph of a code, or empty.
  std::string_view glyph_of(uint16_t code) const;
  // Every code in file order (0..255 for a single-byte font), repeats included.
  std::vector<uint16_t> codes() const;
};

// The runs of consecutive codes in a strictly ascending list.
std::vector<Block> runs_of(const std::vector<uint16_t>& ascending_codes);

// Blocks that fit a FONTX2 table: ascending, disjoint runs merged across the smallest gaps
// (the gap's codes get blank glyphs) until at most `limit` remain. Of equal gaps the lowest
// is merged first.
struct Packing {
  std::vector<Block> blocks;
  size_t blank_glyphs = 0;  // codes added by merging
};
Packing pack_runs(const std::vector<Block>& ascending_runs, size_t limit = kMaxBlocks);

// A double-byte font of the codes given (strictly ascending, their glyphs in the same order in
// `glyphs`; missing bytes are blank), its blocks the runs of the codes merged to at most
// `limit` blocks; the codes that merging adds get blank glyphs.
struct Built {
  Font font;
  size_t blank_glyphs = 0;
};
Built build_double_byte(std::string_view name, int width, int height,
                        const std::vector<uint16_t>& ascending_codes, std::string_view glyphs,
                        size_t limit = kMaxBlocks);
// A double-byte font with ascending, disjoint blocks, merged to at most `limit` blocks.
Built pack(const Font& font, size_t limit = kMaxBlocks);

// A count and its noun in number: "1 glyph", "2 glyphs".
std::string count_of(uint64_t n, const char* one, const char* many);

// The low `digits` hexadecimal digits of `value`, upper case, as codes are written.
std::string hex(uint32_t value, int digits);

}  // namespace fontx
