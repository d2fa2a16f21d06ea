/*
 * Looks up glyphs by code and builds double-byte fonts from lists of codes. A lookup adds up the
 * sizes of the blocks before the code's own to get a glyph index, then cuts that glyph's bytes out
 * of one string. Building turns the codes into runs, merges runs down to the limit and lays the
 * glyph bytes out in block order. Packing a font sends its own codes and glyphs through the same
 * steps.
 */
#include "fontx/font.h"

#include <algorithm>
#include <numeric>

namespace fontx {

bool has_padding_dots(std::string_view glyph, int width) {
  if (width <= 0 || width % 8 == 0) return false;
  const size_t stride = static_cast<size_t>((width + 7) / 8);
  // For width 12 the shift is 4 and the mask 0Fh: the low four bits of each row's second byte.
  const auto spare = static_cast<uint8_t>(0xFF >> (width % 8));
  for (size_t at = stride - 1; at < glyph.size(); at += stride)
    if (static_cast<uint8_t>(glyph[at]) & spare) return true;
  return false;
}

size_t Font::glyph_count() const {
  if (!double_byte()) return kSingleByteGlyphs;
  size_t n = 0;
  for (const Block& b : blocks) n += b.size();
  return n;
}

std::optional<size_t> Font::index_of(uint16_t code) const {
  if (!double_byte()) {
    if (code >= kSingleByteGlyphs) return std::nullopt;
    return code;
  }
  size_t index = 0;
  for (const Block& b : blocks) {
    if (code >= b.first && code <= b.last) return index + (code - b.first);
    index += b.size();
  }
  return std::nullopt;
}

std::string_view Font::glyph(size_t index) const {
  size_t size = glyph_size();
  // Dividing leaves out a partial glyph at the end and keeps index * size from overflowing.
  if (size == 0 || index >= glyphs.size() / size) return {};
  return std::string_view(glyphs).substr(index * size, size);
}

std::string_view Font::glyph_of(uint16_t code) const {
  std::optional<size_t> index = index_of(code);
  return index ? glyph(*index) : std::string_view{};
}

std::vector<uint16_t> Font::codes() const {
  std::vector<uint16_t> out;
  if (!double_byte()) {
    out.resize(kSingleByteGlyphs);
    std::iota(out.begin(), out.end(), uint16_t{0});
    return out;
  }
  out.reserve(glyph_count());
  // The counter is wider than a code, since a 16-bit one would wrap after FFFFh and never end a
  // block that reaches it.
  for (const Block& b : blocks)
    for (uint32_t c = b.first; c <= b.last; ++c) out.push_back(static_cast<uint16_t>(c));
  return out;
}

std::vector<Block> runs_of(const std::vector<uint16_t>& ascending_codes) {
  std::vector<Block> runs;
  for (uint16_t code : ascending_codes) {
    if (!runs.empty() && runs.back().last + 1 == code)
      runs.back().last = code;
    else
      runs.push_back({code, code});
  }
  return runs;
}

Packing pack_runs(const std::vector<Block>& ascending_runs, size_t limit) {
  Packing packing;
  // A limit of 0 means no merging. An empty list also returns here, before the subtraction below
  // could wrap.
  if (ascending_runs.size() <= limit || limit == 0) {
    packing.blocks = ascending_runs;
    return packing;
  }
  // Merging one gap leaves the others as they are, so the smallest gaps can be chosen at once.
  size_t gaps = ascending_runs.size() - 1;
  // Runs ending at 20h and starting at 24h have a gap of 3 codes. Overlapping runs would make this
  // negative and wrap to a huge size.
  auto gap = [&](size_t i) {
    return static_cast<size_t>(ascending_runs[i + 1].first - ascending_runs[i].last - 1);
  };
  std::vector<size_t> order(gaps);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return gap(a) < gap(b); });
  std::vector<bool> merged(gaps, false);
  // Each merge removes one block, so 5 runs with a limit of 3 need the 2 smallest gaps merged.
  for (size_t i = 0; i < ascending_runs.size() - limit; ++i) {
    merged[order[i]] = true;
    packing.blank_glyphs += gap(order[i]);
  }
  packing.blocks.push_back(ascending_runs[0]);
  for (size_t i = 1; i < ascending_runs.size(); ++i) {
    if (merged[i - 1])
      packing.blocks.back().last = ascending_runs[i].last;
    else
      packing.blocks.push_back(ascending_runs[i]);
  }
  return packing;
}

Built build_double_byte(std::string_view name, int width, int height,
                        const std::vector<uint16_t>& ascending_codes, std::string_view glyphs,
                        size_t limit) {
  Built built;
  Font& font = built.font;
  font.name = name_field(name);
  font.width = width;
  font.height = height;
  font.code_type = CodeType::double_byte;
  Packing packing = pack_runs(runs_of(ascending_codes), limit);
  font.blocks = std::move(packing.blocks);
  built.blank_glyphs = packing.blank_glyphs;

  size_t size = font.glyph_size();
  font.glyphs.assign(font.glyph_count() * size, '\0');
  size_t index = 0, next = 0;  // glyph index in the font, and the next code given
  for (const Block& b : font.blocks) {
    for (uint32_t c = b.first; c <= b.last; ++c, ++index) {
      // Blocks and codes both ascend, so one forward pass pairs them; a code added by merging
      // matches nothing and keeps its zero bytes.
      if (next < ascending_codes.size() && ascending_codes[next] == c) {
        // The start is capped because substr throws past the end; glyph data that runs short
        // copies only what is there.
        std::string_view g = glyphs.substr(std::min(glyphs.size(), next * size), size);
        std::copy(g.begin(), g.end(), font.glyphs.begin() + static_cast<ptrdiff_t>(index * size));
        ++next;
      }
    }
  }
  return built;
}

Built pack(const Font& font, size_t limit) {
  return build_double_byte(font.name, font.width, font.height, font.codes(), font.glyphs, limit);
}

std::string count_of(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string hex(uint32_t value, int digits) {
  static const char table[] = "0123456789ABCDEF";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[static_cast<size_t>(i)] = table[value & 0xF];
  return s;
}

}  // namespace fontx
