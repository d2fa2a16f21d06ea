#include "fontx/repair.h"

#include <algorithm>

#include "fontx/writer.h"

namespace fontx {

namespace {

std::string count_of(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the file's bytes are `bytes` exactly.
bool same_as_file(const std::string& bytes, const Source& source) {
  if (bytes.size() != source.size()) return false;
  std::string file(bytes.size(), '\0');
  return source.read(0, file.size(), file.data()) && file == bytes;
}

}  // namespace

Repaired repair(const Reading& r, const Source& source) {
  Repaired out;
  LoadNotes notes;
  std::optional<Font> font = load(r, source, &notes);
  if (!font) return out;
  std::vector<std::string>& changes = out.changes;
  auto change = [&](std::string line) { changes.push_back(std::move(line)); };

  if (r.has(FaultKind::unknown_code_type)) change("set the code type to 1 (double-byte)");
  if (r.has(FaultKind::wrapped_count))
    change("took the block count as " + std::to_string(r.block_count) + " (the count byte said " +
           std::to_string(r.stored_count) + ")");
  if (r.has(FaultKind::table_truncated))
    change("kept the " + count_of(r.block_count, "block", "blocks") + " the table holds");
  size_t reversed =
      static_cast<size_t>(std::count_if(r.table.begin(), r.table.end(), [](const TableEntry& e) {
        return e.block.last < e.block.first;
      }));
  if (reversed) change("dropped " + count_of(reversed, "reversed block", "reversed blocks"));
  if (notes.shadowed_codes)
    change("dropped " + count_of(notes.shadowed_codes, "glyph", "glyphs") +
           " of codes an earlier block holds (repeated, dead or overlapping blocks; the first " +
           "one wins)");
  if (r.has(FaultKind::unordered_blocks)) change("sorted the blocks");
  if (notes.lost_codes)
    change("cut to the last whole glyph: " + count_of(notes.lost_codes, "code", "codes") +
           " of the table had no glyph in the file");
  if (notes.padded_glyphs) {
    change("padded with " + count_of(notes.padded_glyphs, "blank glyph", "blank glyphs") +
           " to 256");
    out.blank_glyphs += notes.padded_glyphs;
  }
  if (r.size > r.expected_size && r.expected_size > 0) {
    uint64_t extra = r.size - r.expected_size;
    std::string what = "left out " + count_of(static_cast<size_t>(extra), "byte", "bytes") +
                       " past the table's glyphs";
    if (notes.unplaced_glyphs)
      what += " (" + count_of(notes.unplaced_glyphs, "glyph", "glyphs") + " that no code names)";
    change(what);
  }

  if (font->double_byte()) {
    size_t runs = font->blocks.size();
    if (runs == 0) return out;  // no glyph to keep: nothing sound can be written
    Built packed = pack(*font);
    if (packed.blank_glyphs) {
      change("merged " + std::to_string(runs) + " runs of codes across the smallest gaps into " +
             std::to_string(packed.font.blocks.size()) + " blocks, adding " +
             count_of(packed.blank_glyphs, "blank glyph", "blank glyphs"));
      out.blank_glyphs += packed.blank_glyphs;
    }
    if (r.has(FaultKind::touching_blocks)) change("merged the blocks that touch");
    font = std::move(packed.font);
  }
  std::optional<std::string> bytes = encode(*font);
  if (!bytes) return out;
  out.needed = !same_as_file(*bytes, source);
  if (out.needed && changes.empty()) change("rewrote the file in its sound form");
  out.font = std::move(font);
  return out;
}

}  // namespace fontx
