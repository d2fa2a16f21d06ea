// The FONTX2 header, described once: every reader and writer of the format's bytes (the
// library's own, the editor's loader, rename and rebuild, the tool and the glyph finder) takes
// the fields' places, the signature and the rules on a file's length from here.
//
//   0..5   "FONTX2"
//   6..13  the name, 8 bytes as stored
//   14     width in dots    15  height in dots    16  code type (0 single-byte, else double-byte)
//   17     a double-byte file's block count (one byte)
//   18..   its block table: an entry a block, the first and the last code, 16 bits each,
//          low byte first
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fontx {

constexpr std::string_view kSignature = "FONTX2";
constexpr size_t kNameAt = 6;
constexpr size_t kNameLength = 8;
constexpr size_t kWidthAt = 14;
constexpr size_t kHeightAt = 15;
constexpr size_t kCodeTypeAt = 16;
constexpr size_t kSingleByteHeader = 17;  // signature, name, width, height, code type
constexpr size_t kBlockCountAt = 17;
constexpr size_t kDoubleByteHeader = 18;  // the single-byte header and the count byte
constexpr size_t kEntrySize = 4;
constexpr size_t kMaxBlocks = 255;  // the count is one byte
constexpr size_t kSingleByteGlyphs = 256;

// The largest file a table can describe: 255 blocks of 65536 glyphs of 255 x 255 dots would
// be larger, but their codes overlap, and 65536 codes of 8160 bytes with the header and table
// are 534,774,798 bytes.
constexpr uint64_t kLargestFile =
    kDoubleByteHeader + kEntrySize * kMaxBlocks + uint64_t{65536} * 8160;

// A file without the signature is taken, where a program takes it at all, for a headerless
// single-byte font: 256 glyphs 8 dots wide, as high as its length says.
constexpr int kHeaderlessWidth = 8;
// The height of a headerless file's glyphs, or 0 when its length is not 256 whole ones.
constexpr uint64_t headerless_height(uint64_t file_size) {
  return file_size % kSingleByteGlyphs == 0 ? file_size / kSingleByteGlyphs : 0;
}
// Whether a headerless file's glyphs are 1 to 255 dots high.
constexpr bool fits_headerless(uint64_t file_size) {
  const uint64_t h = headerless_height(file_size);
  return h >= 1 && h <= 255;
}

// A run of codes, both ends included: a block table entry.
struct Block {
  uint16_t first = 0, last = 0;
  size_t size() const { return last >= first ? size_t{last} - first + 1 : 0; }
  bool operator==(const Block&) const = default;
};

// The fields of the first 17 bytes.
struct Header {
  std::string name = std::string(kNameLength, ' ');  // as stored
  uint8_t width = 0, height = 0;
  uint8_t code_type = 0;
};

// Whether bytes start with the signature.
bool has_signature(std::string_view bytes);
// The fields of a header; bytes it lacks read as 0 (a name, as far as it lies in `bytes`).
Header decode_header(std::string_view bytes);
// The 17 bytes of a header (the name cut or padded with blanks to 8 bytes).
std::string encode_header(const Header& header);
// The 8 name bytes for a name: cut or padded with blanks.
std::string name_field(std::string_view name);
// `header` (17 bytes or more) with `name` in its name field.
std::string with_name(std::string header, std::string_view name);

// The count byte (the count's low byte) and the entries of a block table.
std::string encode_block_table(const std::vector<Block>& blocks);
// The first `count` entries of a table's bytes (from its first entry).
std::vector<Block> decode_entries(std::string_view table, size_t count);

}  // namespace fontx
