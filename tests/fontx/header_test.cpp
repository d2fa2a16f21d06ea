// The FONTX2 header as fontx/header.h decodes and encodes it, against the real fonts of
// tests/fixtures read by the tests' own reader.
#include "fontx/header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/fonts.h"

namespace kdjtest {
namespace {

const char* const kFixtures[] = {
    "ILGH16XB.FNT", "ILGH24XF.FNT",    "ILGZ16XB.FNT",          "MDA_9x14.fnt",
    "font6x8.fnt",  "font12x13ja.fnt", "font9x15.fnt",          "shnmk16.fnt",
    "ib8x8u.fnt",   "unscii-8.fnt",    "font5x7-ISO8859-1.fnt",
};

std::string bytes_of(const std::string& name) {
  std::ifstream in(fixture_font(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Header, DecodesAndEncodesRealFilesByteForByte) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const std::string bytes = bytes_of(name);
    ASSERT_GT(bytes.size(), fontx::kDoubleByteHeader);
    const FontxView view(bytes);
    ASSERT_TRUE(fontx::has_signature(bytes));
    const fontx::Header h = fontx::decode_header(bytes);
    EXPECT_EQ(h.name, view.name);
    EXPECT_EQ(h.width, view.width);
    EXPECT_EQ(h.height, view.height);
    EXPECT_EQ(h.code_type, view.code_type);
    EXPECT_EQ(fontx::encode_header(h), bytes.substr(0, fontx::kSingleByteHeader));
    if (h.code_type == 0) continue;
    // The stated table, as the file holds it (a count byte that wrapped stays as it is).
    const size_t count = static_cast<uint8_t>(bytes[fontx::kBlockCountAt]);
    const std::string table = bytes.substr(fontx::kDoubleByteHeader, fontx::kEntrySize * count);
    const std::vector<fontx::Block> entries = fontx::decode_entries(table, count);
    ASSERT_EQ(entries.size(), count);
    EXPECT_EQ(fontx::encode_block_table(entries),
              bytes.substr(fontx::kBlockCountAt, 1 + fontx::kEntrySize * count));
    if (view.blocks.size() == count)
      for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(entries[i].first, view.blocks[i].first);
        EXPECT_EQ(entries[i].last, view.blocks[i].second);
      }
  }
}

TEST(Header, RenamesOnlyTheNameField) {
  const std::string header = bytes_of("ILGH16XB.FNT").substr(0, fontx::kSingleByteHeader);
  struct Case {
    const char* name;
    const char* field;
  } cases[] = {{"AB", "AB      "}, {"ABCDEFGHIJ", "ABCDEFGH"}, {"", "        "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string renamed = fontx::with_name(header, c.name);
    EXPECT_EQ(renamed.substr(0, 6), "FONTX2");
    EXPECT_EQ(renamed.substr(6, 8), c.field);
    EXPECT_EQ(renamed.substr(14), header.substr(14));
  }
}

TEST(Header, ShortBytesReadAsZero) {
  const fontx::Header h = fontx::decode_header("FONTX2ABCDEFGH\x08");
  EXPECT_EQ(h.name, "ABCDEFGH");
  EXPECT_EQ(h.width, 8);
  EXPECT_EQ(h.height, 0);
  EXPECT_EQ(h.code_type, 0);
  EXPECT_FALSE(fontx::has_signature("FONTX"));
  EXPECT_FALSE(fontx::has_signature("fontx2ABCDEFGH"));
}

TEST(Header, HeaderlessFilesAre256GlyphsEightDotsWide) {
  struct Case {
    uint64_t size, height;
    bool fits;
  } cases[] = {{0, 0, false},           {255, 0, false},          {256, 1, true},
               {4096, 16, true},        {4097, 0, false},         {256 * 255, 255, true},
               {256 * 256, 256, false}, {256 * 1000, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(fontx::headerless_height(c.size), c.height);
    EXPECT_EQ(fontx::fits_headerless(c.size), c.fits);
  }
  // A real headerless file: a fixture's glyphs without their header.
  const std::string glyphs = bytes_of("ILGH16XB.FNT").substr(fontx::kSingleByteHeader);
  EXPECT_FALSE(fontx::has_signature(glyphs));
  EXPECT_EQ(fontx::headerless_height(glyphs.size()), 16u);
}

TEST(Header, LargestFileIsTheWholeCodeSpaceAtTheLargestGlyph) {
  // 65536 codes of 255 x 255 dots, the header and a full table.
  EXPECT_EQ(fontx::kLargestFile, 18u + 4u * 255u + 65536u * 32u * 255u);
  EXPECT_EQ(fontx::kLargestFile, 534774798u);
}

}  // namespace
}  // namespace kdjtest
