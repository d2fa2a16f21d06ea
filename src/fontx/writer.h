// Writing FONTX2 files: sound ones, which every reader reads alike.
#pragma once

#include <cstdint>
#include <string>

#include "fontx/font.h"
#include "result/result.h"

namespace fontx {

// Why a font cannot be written.
enum class WriteError : uint8_t {
  name,                // the name is not 8 bytes
  size,                // a size outside 1..255 dots
  no_blocks,           // a double-byte font without blocks
  too_many_blocks,     // more than the count byte holds
  reversed_block,      // a block that ends before it starts
  unordered_blocks,    // blocks that are not ascending and disjoint
  single_byte_blocks,  // a single-byte font with blocks
  glyph_data,          // glyph bytes that do not match the blocks
};

struct WriteOptions {
  // More than 255 blocks, the count byte holding the count modulo 256 (up to
  // kMaxWrappedBlocks): for the fonts of kdj's own readers alone, which take the true count
  // from the file's length (see layout.h). Such a file is not sound.
  bool wrap_count = false;
};

// Whether a font can be written as a sound file: an 8-byte name, a size of 1..255 dots, 256
// glyphs (single-byte) or 1..255 ascending, disjoint blocks (double-byte), and exactly the
// glyphs the blocks account for.
result::Result<void, WriteError> check_sound(const Font& font, const WriteOptions& options = {});

// The bytes of the file, when the font is sound.
result::Result<std::string, WriteError> encode(const Font& font, const WriteOptions& options = {});

}  // namespace fontx
