// FONTX2 files as glyph sources. Real files are often inconsistent: block tables with
// reversed or overlapping blocks, wrapped block counts, Unicode code points for Shift-JIS
// codes, glyph data cut short. A code is offered only where its whole glyph lies in the
// file; the first block holding a code wins.
#include <algorithm>
#include <cstring>

#include "codes/unicode.h"
#include "fontx/codes.h"
#include "fontx/header.h"
#include "fontx/reader.h"
#include "glyphs/source.h"

namespace glyphs {

namespace {

class FontxSource final : public GlyphSource {
 public:
  struct Block {
    uint16_t first, last;
    size_t offset;  // of the glyph of `first`
  };

  FontxSource(std::string bytes, GlyphKind kind, int width, int height, size_t glyphs_at,
              std::vector<Block> blocks, codes::UnicodeCodes* unicode)
      : bytes_(std::move(bytes)),
        kind_(kind),
        width_(width),
        height_(height),
        glyph_size_(static_cast<size_t>((width + 7) / 8) * height),
        glyphs_at_(glyphs_at),
        blocks_(std::move(blocks)),
        unicode_(unicode) {}

  bool offers(GlyphKind kind, int width, int height) const override {
    return kind == kind_ && width == width_ && height == height_ && glyph_size_ > 0;
  }
  bool draws_line_graphics() const override { return false; }

  bool render(GlyphKind kind, int width, int height, uint16_t code, uint8_t* pattern) override {
    if (!offers(kind, width, height)) return false;
    if (kind_ == GlyphKind::single_byte) {
      if (code > 0xFF) return false;
      return copy(glyphs_at_ + code * glyph_size_, pattern);
    }
    if (unicode_) {
      uint32_t point = unicode_->from_sjis(code);
      if (point == 0 || point > 0xFFFF) return false;
      code = static_cast<uint16_t>(point);
    }
    return copy_block_glyph(code, pattern);
  }

  bool render_unicode(GlyphKind kind, int width, int height, uint32_t point,
                      uint8_t* pattern) override {
    if (!unicode_ || !offers(kind, width, height) || point == 0 || point > 0xFFFF) return false;
    return copy_block_glyph(static_cast<uint16_t>(point), pattern);
  }

 private:
  bool copy_block_glyph(uint16_t code, uint8_t* pattern) const {
    const Block* block = nullptr;
    for (const Block& b : blocks_) {
      if (code >= b.first && code <= b.last) {
        block = &b;
        break;
      }
    }
    if (!block) return false;
    return copy(block->offset + (code - block->first) * glyph_size_, pattern);
  }

  bool copy(size_t at, uint8_t* pattern) const {
    if (at + glyph_size_ > bytes_.size()) return false;
    std::memcpy(pattern, bytes_.data() + at, glyph_size_);
    return true;
  }

  std::string bytes_;
  GlyphKind kind_;
  int width_, height_;
  size_t glyph_size_;
  size_t glyphs_at_;
  std::vector<Block> blocks_;
  codes::UnicodeCodes* unicode_;  // set when the blocks hold Unicode code points
};

}  // namespace

std::unique_ptr<GlyphSource> open_fontx(const std::string& bytes, bool allow_headerless,
                                        codes::UnicodeCodes& unicode) {
  fontx::MemorySource file(bytes);
  const fontx::Reading r = fontx::read(file);
  if (!r.has_signature || bytes.size() < fontx::kSingleByteHeader) {
    if (!allow_headerless || !fontx::fits_headerless(bytes.size())) return nullptr;
    const int height = static_cast<int>(fontx::headerless_height(bytes.size()));
    return std::make_unique<FontxSource>(bytes, GlyphKind::single_byte, fontx::kHeaderlessWidth,
                                         height, 0, std::vector<FontxSource::Block>{}, nullptr);
  }
  if (!r.double_byte())
    return std::make_unique<FontxSource>(bytes, GlyphKind::single_byte, r.width, r.height,
                                         fontx::kSingleByteHeader,
                                         std::vector<FontxSource::Block>{}, nullptr);
  if (!r.has_header) return nullptr;
  // The reader has taken a wrapped count where the larger one accounts for the file exactly,
  // and kept the blocks of a table that runs past the end of the file.
  std::vector<FontxSource::Block> blocks;
  bool sjis = true;
  for (const fontx::TableEntry& e : r.table) {
    std::optional<fontx::Block> held = r.held_block(e);
    if (!held) continue;  // a reversed block that holds no glyphs
    if (!fontx::is_shift_jis_block(*held)) sjis = false;
    blocks.push_back({held->first, held->last, static_cast<size_t>(e.offset)});
  }
  // Some converters fill the table with Unicode code points instead of Shift-JIS codes.
  return std::make_unique<FontxSource>(bytes, GlyphKind::double_byte, r.width, r.height, 0,
                                       std::move(blocks), sjis ? nullptr : &unicode);
}

}  // namespace glyphs
