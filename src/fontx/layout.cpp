#include "fontx/layout.h"

#include <algorithm>

namespace fontx {

namespace {

// The glyphs of the first n entries of a table, reversed ones holding nothing or, `swapped`,
// holding their codes the other way round.
class GlyphSums {
 public:
  void add(const Block& b) {
    const size_t i = plain_.size() - 1;
    plain_.push_back(plain_.back() + b.size());
    if (b.last < b.first)
      reversed_.emplace_back(
          i, (reversed_.empty() ? 0 : reversed_.back().second) + Block{b.last, b.first}.size());
  }
  // Whether a reversed entry is among the first n.
  bool any_reversed(size_t n) const { return !reversed_.empty() && reversed_.front().first < n; }
  uint64_t glyphs(size_t n, bool swapped) const {
    uint64_t glyphs = plain_[n];
    if (swapped) {
      auto it = std::lower_bound(reversed_.begin(), reversed_.end(), n,
                                 [](const auto& r, size_t k) { return r.first < k; });
      if (it != reversed_.begin()) glyphs += std::prev(it)->second;
    }
    return glyphs;
  }

 private:
  std::vector<uint64_t> plain_ = {0};                  // prefix sums
  std::vector<std::pair<size_t, uint64_t>> reversed_;  // index, other-way glyphs up to it
};

}  // namespace

std::optional<Block> held_block(const Block& e, bool reversed_hold_glyphs) {
  if (e.last >= e.first) return e;
  if (reversed_hold_glyphs) return Block{e.last, e.first};
  return std::nullopt;
}

Layout single_byte_layout(uint64_t file_size, size_t glyph_size, uint64_t header_size) {
  Layout l;
  l.file_size = file_size;
  l.glyph_size = glyph_size;
  l.glyphs_at = header_size;
  l.glyph_count = kSingleByteGlyphs;
  l.expected_size = header_size + kSingleByteGlyphs * uint64_t{glyph_size};
  return l;
}

result::Result<Layout, LoadError> double_byte_layout(uint64_t file_size, size_t glyph_size,
                                                     size_t stored_count, std::vector<Block> stated,
                                                     const ReadEntries& more) {
  Layout l;
  l.file_size = file_size;
  l.glyph_size = glyph_size;
  const uint64_t room =
      file_size > kDoubleByteHeader ? (file_size - kDoubleByteHeader) / kEntrySize : 0;
  const size_t present = static_cast<size_t>(std::min<uint64_t>(stored_count, room));
  stated.resize(std::min(stated.size(), present));
  l.table_truncated = stored_count > present;
  GlyphSums sums;
  for (const Block& b : stated) sums.add(b);
  auto expected = [&](size_t n, bool swapped) {
    return kDoubleByteHeader + kEntrySize * uint64_t{n} + sums.glyphs(n, swapped) * glyph_size;
  };
  // Whether n blocks account for the file exactly, reversed ones holding nothing or, failing
  // that, their glyphs.
  auto exact = [&](size_t n) -> std::optional<bool> {
    if (expected(n, false) == file_size) return false;
    if (sums.any_reversed(n) && expected(n, true) == file_size) return true;
    return std::nullopt;
  };

  size_t count = stored_count;
  bool swapped = false;
  if (!l.table_truncated && glyph_size > 0) {
    if (std::optional<bool> s = exact(count)) {
      swapped = *s;
    } else if (expected(count, false) < file_size) {
      // Each block adds at least its entry (a reversed one may hold no glyph), so the bytes
      // left over bound the entries a larger count can have.
      const uint64_t spare = file_size - expected(count, false);
      const uint64_t room_left = std::min<uint64_t>(spare / 4, kMaxWrappedBlocks - count);
      const size_t extra = static_cast<size_t>(room_left / 256 * 256);
      if (extra > 0) {
        std::vector<Block> read;
        if (!more(count, extra, read))
          return result::error(LoadError::unreadable, "the block table cannot be read");
        read.resize(std::min(read.size(), extra));
        for (const Block& b : read) {
          sums.add(b);
          stated.push_back(b);
        }
        // The fewest glyphs n entries can hold only grow with n: past the file's length no
        // larger count fits.
        for (size_t n = count + 256; n <= stated.size() && expected(n, false) <= file_size;
             n += 256) {
          if (std::optional<bool> other_way = exact(n)) {
            count = n;
            swapped = *other_way;
            l.wrapped = true;
            break;
          }
        }
      }
    }
  }
  stated.resize(l.table_truncated ? present : count);
  l.block_count = count;
  l.reversed_hold_glyphs = swapped;
  l.glyphs_at = kDoubleByteHeader + kEntrySize * uint64_t{count};
  l.glyph_count = sums.glyphs(stated.size(), swapped);
  l.expected_size = l.glyphs_at + l.glyph_count * glyph_size;
  l.entries = std::move(stated);
  return l;
}

}  // namespace fontx
