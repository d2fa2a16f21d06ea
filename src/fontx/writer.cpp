/*
 * Checks a font and lays it out as the bytes of a FONTX2 file. encode runs check_sound before it
 * builds anything, so a font that breaks a rule gives an error and no bytes; the file is then the
 * header, the block table if the font is double-byte, and the glyphs as the font holds them.
 * wrap_count raises the limit on blocks and relaxes no other check.
 */
#include "fontx/writer.h"

#include "fontx/layout.h"

namespace fontx {

namespace {

using result::error;

result::Result<void, WriteError> check_blocks(const Font& font, const WriteOptions& options) {
  if (font.blocks.empty()) return error(WriteError::no_blocks, "the font has no blocks");
  if (font.blocks.size() > (options.wrap_count ? kMaxWrappedBlocks : kMaxBlocks))
    return error(WriteError::too_many_blocks, options.wrap_count
                                                  ? "the font has more than 65535 blocks"
                                                  : "the font has more than 255 blocks");
  for (size_t i = 0; i < font.blocks.size(); ++i) {
    const Block& b = font.blocks[i];
    if (b.last < b.first) return error(WriteError::reversed_block, "a block ends before it starts");
    // Comparing with the block before is enough, as each block has already been found not to be
    // reversed. After 8140 to 817E, a block from 817E is refused and one from 817F passes.
    if (i > 0 && b.first <= font.blocks[i - 1].last)
      return error(WriteError::unordered_blocks, "the blocks are not ascending and disjoint");
  }
  return {};
}

}  // namespace

result::Result<void, WriteError> check_sound(const Font& font, const WriteOptions& options) {
  if (font.name.size() != kNameLength) return error(WriteError::name, "the name is not 8 bytes");
  // encode casts both sizes to a single byte, so without this range 256 would be written as 0.
  if (font.width < 1 || font.width > 255 || font.height < 1 || font.height > 255)
    return error(WriteError::size, "the size is not 1 to 255 dots each way");
  if (font.double_byte()) {
    if (auto blocks = check_blocks(font, options); !blocks) return blocks;
  } else if (!font.blocks.empty()) {
    return error(WriteError::single_byte_blocks, "a single-byte font has blocks");
  }
  if (font.glyphs.size() != font.glyph_count() * font.glyph_size())
    return error(WriteError::glyph_data, "the glyph data does not match the blocks");
  return {};
}

result::Result<std::string, WriteError> encode(const Font& font, const WriteOptions& options) {
  if (auto sound = check_sound(font, options); !sound) return sound.error();
  std::string out =
      encode_header({font.name, static_cast<uint8_t>(font.width), static_cast<uint8_t>(font.height),
                     static_cast<uint8_t>(font.code_type)});
  if (font.double_byte()) out += encode_block_table(font.blocks);
  out += font.glyphs;
  return out;
}

}  // namespace fontx
