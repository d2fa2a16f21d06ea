// Where a FONTX2 file's glyphs lie and what its block table means, decided from the header's
// fields, the file's length and the table's entries: the checker (reader.h) and the editor's
// loader, which reads the file through its own DOS calls, take their account of a file from
// here, so that they never disagree on what a file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "fontx/font.h"
#include "result/result.h"

namespace fontx {

// The largest block count a wrapped count byte is taken for: a 16-bit count, so that the search
// reads at most 256 KiB of block table however long the file is.
constexpr size_t kMaxWrappedBlocks = 0xFFFF;

// The codes a table entry holds glyphs for: its block; one that ends before it starts holds
// none, or, where only so the table accounts for the file's length, its codes the other way
// round.
std::optional<Block> held_block(const Block& entry, bool reversed_hold_glyphs);

struct Layout {
  uint64_t file_size = 0;
  size_t glyph_size = 0;
  uint64_t glyphs_at = 0;  // where the glyph data starts
  // Double-byte: the count the file's length confirms (the count byte, unless it wrapped), and
  // the entries of that many blocks that lie in the file.
  size_t block_count = 0;
  std::vector<Block> entries;
  bool table_truncated = false;       // the file ends inside the table the count byte states
  bool wrapped = false;               // block_count is the count byte plus a multiple of 256
  bool reversed_hold_glyphs = false;  // see held_block
  uint64_t glyph_count = 0;           // glyphs the header and the entries account for
  uint64_t expected_size = 0;         // header, table and those glyphs

  std::optional<Block> held(const Block& entry) const {
    return held_block(entry, reversed_hold_glyphs);
  }
  // Whether glyphs and the name may be written in place: the glyphs have dots, the file holds
  // every glyph its table names, and the count byte says how many blocks there are (a count it
  // cannot hold is never written back).
  bool writable() const {
    return glyph_size > 0 && !table_truncated && !wrapped && expected_size <= file_size;
  }
};

// A single-byte font: 256 glyphs after a header of `header_size` bytes (17, or 0 for a file
// without a header).
Layout single_byte_layout(uint64_t file_size, size_t glyph_size, uint64_t header_size);

// Reads the `count` entries of the block table that follow its first `from`, into `out`;
// false when they cannot be read.
using ReadEntries = std::function<bool(size_t from, size_t count, std::vector<Block>& out)>;

// Why glyphs cannot be taken from a file.
enum class LoadError : uint8_t {
  no_glyphs,   // no header, or glyphs of no size
  unreadable,  // the file cannot be read
};

// A double-byte font whose count byte says `stored_count`. `stated` holds the entries of the
// stated table that lie in the file (the first min(stored_count, (file_size - 18) / 4)). When
// they do not account for the file's length, more entries are read through `more`, as many as
// the bytes left over could hold at an entry a block (a reversed block may hold no glyph), and
// up to kMaxWrappedBlocks in all: a count byte plus a multiple of 256 that makes the file exactly
// its header, table and glyphs is the true count. Reversed blocks hold nothing, or, where only so a
// count is exact, their codes the other way round. Fails (unreadable) when `more` fails.
result::Result<Layout, LoadError> double_byte_layout(uint64_t file_size, size_t glyph_size,
                                                     size_t stored_count, std::vector<Block> stated,
                                                     const ReadEntries& more);

}  // namespace fontx
