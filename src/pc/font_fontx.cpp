// FONTX2 files as glyph sources. Real files are often inconsistent: block tables with
// reversed or overlapping blocks, wrapped block counts, Unicode code points for Shift-JIS
// codes, glyph data cut short. A code is offered only where its whole glyph lies in the
// file; the first block holding a code wins.
#include <algorithm>
#include <cstring>

#include "pc/font_source.h"

namespace pc::font {

namespace {

class FontxSource final : public GlyphSource {
 public:
  struct Block {
    uint16_t first, last;
    size_t offset;  // of the glyph of `first`
  };

  FontxSource(std::string bytes, GlyphKind kind, int width, int height, size_t glyphs_at,
              std::vector<Block> blocks, Cp932Decoder* unicode)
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
      uint32_t point = unicode_->decode(code);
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
  Cp932Decoder* unicode_;  // set when the blocks hold Unicode code points
};

}  // namespace

namespace {

uint16_t word_at(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1])
                                                                     << 8);
}

// Bytes the glyphs of a table of `count` blocks take.
size_t glyph_bytes(const std::string& bytes, size_t count, size_t glyph_size) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    uint16_t first = word_at(bytes, 18 + 4 * i), last = word_at(bytes, 20 + 4 * i);
    if (last >= first) total += (static_cast<size_t>(last - first) + 1) * glyph_size;
  }
  return total;
}

bool is_sjis_code(uint16_t code) {
  int lead = code >> 8, trail = code & 0xFF;
  return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40 &&
         trail <= 0xFC && trail != 0x7F;
}

}  // namespace

std::unique_ptr<GlyphSource> open_fontx(const std::string& bytes, bool allow_headerless,
                                        Cp932Decoder& decoder) {
  if (bytes.size() < 17 || bytes.compare(0, 6, "FONTX2") != 0) {
    if (!allow_headerless || bytes.empty() || bytes.size() % 256 != 0) return nullptr;
    int height = static_cast<int>(bytes.size() / 256);
    if (height > 255) return nullptr;
    return std::make_unique<FontxSource>(bytes, GlyphKind::single_byte, 8, height, 0,
                                         std::vector<FontxSource::Block>{}, nullptr);
  }
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  int width = byte(14), height = byte(15);
  size_t glyph_size = static_cast<size_t>((width + 7) / 8) * height;
  if (byte(16) == 0)
    return std::make_unique<FontxSource>(bytes, GlyphKind::single_byte, width, height, 17,
                                         std::vector<FontxSource::Block>{}, nullptr);
  if (bytes.size() < 18) return nullptr;
  size_t count = byte(17);
  // Converters that wrote more than 255 blocks stored the count modulo 256: take the larger
  // count that accounts for the file exactly.
  auto exact = [&](size_t n) {
    return 18 + 4 * n <= bytes.size() &&
           18 + 4 * n + glyph_bytes(bytes, n, glyph_size) == bytes.size();
  };
  if (!exact(count)) {
    for (size_t n = count + 256; 18 + 4 * n <= bytes.size(); n += 256) {
      if (exact(n)) {
        count = n;
        break;
      }
    }
  }
  // A table running past the end of the file keeps the blocks that are there.
  size_t complete = std::min(count, (bytes.size() - 18) / 4);
  std::vector<FontxSource::Block> blocks;
  size_t offset = 18 + 4 * count;
  bool sjis = true;
  for (size_t i = 0; i < complete; ++i) {
    uint16_t first = word_at(bytes, 18 + 4 * i), last = word_at(bytes, 20 + 4 * i);
    if (last < first) continue;  // holds no glyphs
    if (!is_sjis_code(first) || !is_sjis_code(last) || (first >> 8) != (last >> 8)) sjis = false;
    blocks.push_back({first, last, offset});
    offset += (static_cast<size_t>(last - first) + 1) * glyph_size;
  }
  // Some converters fill the table with Unicode code points instead of Shift-JIS codes.
  return std::make_unique<FontxSource>(bytes, GlyphKind::double_byte, width, height, 0,
                                       std::move(blocks), sjis ? nullptr : &decoder);
}

}  // namespace pc::font
