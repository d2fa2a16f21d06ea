#include "run/font_loader.h"

#include <gtest/gtest.h>

#include "fontfile/font_bytes.h"
#include "startup/startup_rig.h"
#include "support/fonts.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

using Blocks = std::vector<std::pair<uint16_t, uint16_t>>;

struct PageCase {
  const char* name;
  Blocks blocks;
  int32_t total;
  std::vector<std::pair<int32_t, std::pair<uint16_t, uint16_t>>> pages;  // page: start, size
};

const PageCase kPages[] = {
    {"no blocks", {}, 0, {}},
    {"189 codes", {{0x8140, 0x81FC}}, 1, {{0, {0x8140, 189}}}},
    {"192 codes", {{0x8140, 0x81FF}}, 1, {{0, {0x8140, 192}}}},
    {"193 codes", {{0x8140, 0x8200}}, 2, {{0, {0x8140, 192}}, {1, {0x8200, 1}}}},
    {"one code", {{0x889F, 0x889F}}, 1, {{0, {0x889F, 1}}}},
    {"889Fh-9FFCh",
     {{0x889F, 0x9FFC}},
     32,
     {{0, {0x889F, 192}}, {1, {0x895F, 192}}, {2, {0x8A1F, 192}}, {31, {0x9FDF, 30}}}},
    {"blocks follow each other",
     {{0x8140, 0x8200}, {0x8240, 0x8240}},
     3,
     {{1, {0x8200, 1}}, {2, {0x8240, 1}}}},
    {"32768 codes", {{0x8000, 0xFFFF}}, 171, {{0, {0x8000, 192}}, {170, {0xFF80, 128}}}},
    {"65536 codes", {{0x0000, 0xFFFF}}, 342, {{341, {0xFFC0, 64}}}},
    {"more than 257 pages",
     {{0x0000, 0xFFFF}, {0x0000, 0xFFFF}},
     684,
     {{342, {0x0000, 192}}, {683, {0xFFC0, 64}}}},
};

TEST(PageTable, Splits) {
  for (const auto& c : kPages) {
    SCOPED_TRACE(c.name);
    kdj::FontFile f;
    ASSERT_TRUE(kdj::build_page_table(f, c.blocks));
    EXPECT_EQ(f.page_total, c.total);
    ASSERT_EQ(f.page_start.size(), static_cast<size_t>(c.total));
    ASSERT_EQ(f.page_size.size(), static_cast<size_t>(c.total));
    for (const auto& [page, expected] : c.pages) {
      EXPECT_EQ(f.page_start[page], expected.first) << "page " << page;
      EXPECT_EQ(f.page_size[page], expected.second) << "page " << page;
    }
    int64_t codes = 0;
    for (auto n : f.page_size) {
      EXPECT_GE(n, 1);
      EXPECT_LE(n, 192);
      codes += n;
    }
    int64_t expected_codes = 0;
    for (auto [first, last] : c.blocks) expected_codes += last - first + 1;
    EXPECT_EQ(codes, expected_codes);
  }
}

TEST(PageTable, LastCodeBelowFirstIsRefused) {
  kdj::FontFile f;
  EXPECT_FALSE(kdj::build_page_table(f, {{0x8140, 0x81FC}, {0x8200, 0x81FF}}));
}

TEST(PageTable, PagePositionIsWide) {
  kdj::FontFile f;
  ASSERT_TRUE(kdj::build_page_table(f, {{0x0000, 0xFFFF}, {0x0000, 0xFFFF}}));
  f.bytes_per_glyph = 72;
  EXPECT_EQ(kdj::page_position(f, 0), 0);
  EXPECT_EQ(kdj::page_position(f, 1), 192 * 72);
  EXPECT_EQ(kdj::page_position(f, 342), int64_t{65536} * 72);
  EXPECT_EQ(kdj::page_position(f, 684), int64_t{131072} * 72);
}

// One load on a fresh machine: the font's record, or the message that refused it.
struct Loaded {
  bool ended = false;
  std::string out;
  size_t open_files = 0;
  kdj::FontFile font;
  std::vector<std::string> trace;
};

Loaded load(const std::string& bytes, bool read_only = false) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", bytes);
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.font_path = (dir / "F.FNT").string();
  rig.p.font.read_only = read_only;
  Loaded l;
  l.ended = rig.ends([&] { kdj::load_font(rig.p); });
  l.out = rig.out;
  l.open_files = rig.machine.dos.open_count();
  l.font = rig.p.font;
  l.trace = rig.trace;
  return l;
}

const char kMessage2[] = "Cannot read.(Not $FONTX ver2 type fonts).\r\n";
const char kMessage3[] = "Font size over (Only 24 x 24 or smaller).\r\n";

TEST(LoadFont, Refusals) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string wide = fontx2_single("WIDE", 25, 16);
  std::string tall = fontx2_double("TALL", 16, 25, {{0x8140, 0x8141}});
  std::string reversed = fontx2_double("REV", 16, 16, {{0x8140, 0x8141}});
  reversed[20] = 0x3F;  // last code 813Fh, below the first
  const Case cases[] = {
      {"empty", "", kMessage2},
      {"1000 bytes", std::string(1000, 'x'), kMessage2},
      {"FONTX2 name only", "FONTX", kMessage2},
      {"7680 bytes without header: height 30", std::string(7680, '\0'), kMessage3},
      {"6400 bytes without header: height 25", std::string(6400, '\0'), kMessage3},
      {"width 25", wide, kMessage3},
      {"height 25", tall, kMessage3},
      {"a block ending below its start", reversed, kMessage2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(c.bytes);
    EXPECT_TRUE(l.ended);
    EXPECT_EQ(l.out, c.message);
    EXPECT_EQ(l.open_files, 0u);
    EXPECT_EQ(l.font.handle, 0);
    // The file is closed before the message is printed, and no beep sounds.
    ASSERT_FALSE(l.trace.empty());
    EXPECT_EQ(l.trace.back().rfind("close ", 0), 0u) << l.trace.back();
    for (const auto& line : l.trace) EXPECT_EQ(line.rfind("beep", 0), std::string::npos);
  }
}

TEST(LoadFont, HeaderlessFont) {
  Loaded l = load(headerless(16));
  ASSERT_FALSE(l.ended) << l.out;
  EXPECT_EQ(l.out, "");
  EXPECT_EQ(l.font.font_name, "[ MyFont ]");
  EXPECT_EQ(l.font.glyph_width, 8);
  EXPECT_EQ(l.font.glyph_height, 16);
  EXPECT_EQ(l.font.code_type, 0);
  EXPECT_EQ(l.font.header_length, 0);
  EXPECT_EQ(l.font.bytes_per_glyph, 16);
  EXPECT_EQ(l.font.file_length, 4096u);
  EXPECT_EQ(l.font.page_total, 2);
  EXPECT_EQ(l.font.page_start, (std::vector<uint16_t>{0, 128}));
  EXPECT_EQ(l.font.page_size, (std::vector<uint16_t>{128, 128}));
  EXPECT_EQ(l.font.header_length + kdj::page_position(l.font, 1), 2048);
  EXPECT_FALSE(l.font.read_only);
  EXPECT_NE(l.font.handle, 0);
  EXPECT_EQ(l.open_files, 1u);
}

TEST(LoadFont, SignatureIsCaseSensitive) {
  std::string bytes = fontx2_single("LOWER", 8, 8);  // 17 + 2048 bytes
  bytes.replace(0, 6, "fontx2");
  bytes.resize(4096, '\0');
  Loaded l = load(bytes);
  ASSERT_FALSE(l.ended) << l.out;
  EXPECT_EQ(l.font.font_name, "[ MyFont ]");
  EXPECT_EQ(l.font.glyph_height, 16);
  EXPECT_EQ(l.font.header_length, 0);
}

TEST(LoadFont, SingleByte24By24) {
  Loaded l = load(fontx2_single("BIG24", 24, 24));
  ASSERT_FALSE(l.ended) << l.out;
  EXPECT_EQ(l.font.font_name, "BIG24   ");
  EXPECT_EQ(l.font.bytes_per_glyph, 72);
  EXPECT_EQ(l.font.header_length, 17);
  // Code 200: page 1, position 72.
  EXPECT_EQ(l.font.header_length + kdj::page_position(l.font, 1) + 72 * (200 - 128), 14417);
  EXPECT_FALSE(l.font.read_only);
}

TEST(LoadFont, DoubleByteHeaderAndPages) {
  Loaded l = load(
      fontx2_double("KANJI16", 16, 16, {{0x8140, 0x81FC}, {0x889F, 0x9FFC}, {0xE040, 0xE040}}));
  ASSERT_FALSE(l.ended) << l.out;
  EXPECT_EQ(l.font.code_type, 1);
  EXPECT_EQ(l.font.header_length, 30);
  EXPECT_EQ(l.font.page_total, 34);
  EXPECT_EQ(l.font.page_start[1], 0x889F);
  EXPECT_EQ(l.font.page_start[33], 0xE040);
  EXPECT_EQ(kdj::page_position(l.font, 33), (189 + 5982) * 32);
  EXPECT_FALSE(l.font.read_only);
}

TEST(LoadFont, ZeroBlocksGiveNoPages) {
  Loaded l = load(fontx2_double("EMPTY", 16, 16, {}));
  ASSERT_FALSE(l.ended) << l.out;
  EXPECT_EQ(l.font.header_length, 18);
  EXPECT_EQ(l.font.page_total, 0);
  EXPECT_FALSE(l.font.read_only);
}

TEST(LoadFont, IncompleteFontsOpenReadOnly) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string full = fontx2_double("SHORT", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81FC}});
  std::string short_table = full.substr(0, 20);                // the block table is cut
  std::string short_glyphs = full.substr(0, full.size() - 1);  // one byte of glyph data missing
  std::string no_width = fontx2_single("ZERO", 0, 16);
  std::string no_height = fontx2_single("ZERO", 8, 0);
  std::string header_only = fontx2_single("HEAD", 8, 16).substr(0, 17);
  const Case cases[] = {{"block table past the end", short_table},
                        {"glyph data past the end", short_glyphs},
                        {"width 0", no_width},
                        {"height 0", no_height},
                        {"no glyph data", header_only}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(c.bytes);
    ASSERT_FALSE(l.ended) << l.out;
    EXPECT_EQ(l.out, "");
    EXPECT_TRUE(l.font.read_only);
    EXPECT_EQ(l.font.file_length, c.bytes.size());
  }
  // Block entries cut off by the end of the file name no codes.
  Loaded cut = load(full.substr(0, 24));
  EXPECT_EQ(cut.font.page_total, 1);
  EXPECT_EQ(cut.font.page_start, (std::vector<uint16_t>{0x8140}));
  EXPECT_EQ(cut.font.header_length, 26);
  EXPECT_EQ(load(short_table).font.page_total, 0);
  // The read-only state start-up gave a writable file is kept.
  EXPECT_TRUE(load(full, true).font.read_only);
}

// Blocks of one code each, codes 0, 1, 2, ...: n blocks give a count byte of n mod 256.
CodeBlocks one_code_blocks(size_t n) {
  CodeBlocks blocks;
  for (size_t i = 0; i < n; ++i)
    blocks.push_back({static_cast<uint16_t>(i), static_cast<uint16_t>(i)});
  return blocks;
}

// 257 blocks whose count byte says 1, block 1 reversed: 8150h-8141h holding no glyph (block 2
// holds two codes, so the length still fits 257 blocks), or, `held`, 8142h-8141h holding its two
// codes the other way round (only so does the length fit).
std::string reversed_extra_block(bool held) {
  CodeBlocks blocks = one_code_blocks(257);
  if (!held) {
    // The next block holds two codes: 257 blocks and glyphs after the header.
    blocks[1] = {0x8150, 0x8141};
    blocks[2] = {0x8151, 0x8152};
    return fontx2_double("WRAP", 8, 16, blocks);
  }
  blocks[1] = {0x8141, 0x8142};
  std::string bytes = fontx2_double("WRAP", 8, 16, blocks);
  std::swap(bytes[22], bytes[24]);
  std::swap(bytes[23], bytes[25]);
  return bytes;
}

TEST(LoadFont, WrappedCountByte) {
  struct Case {
    const char* name;
    std::string bytes;
    int32_t blocks;  // the blocks loaded
    int32_t pages;
    bool wrapped;  // taken for a wrapped count: opened again for reading only
    // Header, count byte, stated blocks, and the rest only when the bytes left over could
    // hold 256 more entries.
    int reads;
  };
  CodeBlocks mixed = {{0x8140, 0x81FC}};
  for (uint16_t c = 0; c < 511; ++c)
    mixed.push_back({static_cast<uint16_t>(0x8240 + c), static_cast<uint16_t>(0x8240 + c)});
  mixed.push_back({0x889F, 0x9FFC});
  const std::string b257 = fontx2_double("WRAP", 8, 16, one_code_blocks(257));
  std::string reversed = b257;
  reversed[18 + 4 * 100] = 1;  // block 100: 0101h-0064h
  reversed[18 + 4 * 100 + 1] = 1;
  const std::string b65537 = fontx2_double("WRAP", 8, 1, one_code_blocks(65537));
  const std::string reversed_empty = reversed_extra_block(false),
                    reversed_held = reversed_extra_block(true);
  // 256 more entries than the count byte says, and fewer bytes than 256 blocks of a glyph each:
  // still the count that makes the length exact, never glyphs written into the table.
  CodeBlocks alone = one_code_blocks(257);
  alone[1] = {0x8250, 0x8240};
  const std::string reversed_alone = fontx2_double("WRAP", 8, 16, alone);
  const Case cases[] = {
      {"257 blocks, byte 1", b257, 257, 257, true, 4},
      {"256 blocks, byte 0", fontx2_double("WRAP", 8, 16, one_code_blocks(256)), 256, 256, true, 4},
      {"513 blocks of 1 to 5982 codes, byte 1", fontx2_double("WRAP", 16, 16, mixed), 513, 544,
       true, 4},
      {"8448 blocks: a header longer than 32767 bytes",
       fontx2_double("WRAP", 8, 1, one_code_blocks(8448)), 8448, 8448, true, 4},
      {"a byte more than 257 blocks", b257 + '\0', 1, 1, false, 4},
      {"a byte less than 257 blocks", b257.substr(0, b257.size() - 1), 1, 1, false, 4},
      {"less than 256 more entries",
       fontx2_double("WRAP", 8, 16, one_code_blocks(1)) + std::string(4 * 255 + 3, 'x'), 1, 1,
       false, 3},
      {"a reversed block among the extra ones", reversed, 1, 1, false, 4},
      {"65537 blocks: more than a 16-bit count", b65537, 1, 1, false, 4},
      {"257 blocks, byte 1, an extra one reversed and empty", reversed_empty, 257, 256, true, 4},
      {"257 blocks, byte 1, an extra one reversed and holding its codes", reversed_held, 257, 257,
       true, 4},
      {"257 blocks, byte 1, an extra one reversed and empty, 256 glyphs", reversed_alone, 257, 256,
       true, 4},
      {"trailing bytes", fontx2_double("WRAP", 8, 16, one_code_blocks(2)) + std::string(5200, 'x'),
       2, 2, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded l = load(c.bytes);
    ASSERT_FALSE(l.ended) << l.out;
    EXPECT_EQ(l.out, "");
    EXPECT_EQ(l.font.header_length, 18 + 4 * c.blocks);
    EXPECT_EQ(l.font.page_total, c.pages);
    EXPECT_EQ(l.font.read_only, c.wrapped);
    EXPECT_EQ(l.open_files, 1u);
    EXPECT_NE(l.font.handle, 0);
    const auto reads = std::count_if(l.trace.begin(), l.trace.end(), [](const std::string& line) {
      return line.rfind("read ", 0) == 0;
    });
    EXPECT_EQ(reads, c.reads);
    // The opens and closes, without the path.
    std::vector<std::string> files;
    for (const auto& line : l.trace) {
      if (line.rfind("open ", 0) == 0) files.push_back("open" + line.substr(line.rfind(' ')));
      if (line.rfind("close ", 0) == 0) files.push_back("close");
    }
    const std::vector<std::string> reopened = {"open rw", "close", "open ro"};
    EXPECT_EQ(files, c.wrapped ? reopened : std::vector<std::string>{"open rw"});
  }
  // A reversed block that holds nothing has no page; one that holds its codes the other way
  // round has them in a page of its own, where its glyphs lie.
  const Loaded empty = load(reversed_empty), held = load(reversed_held);
  ASSERT_EQ(empty.font.page_total, 256);
  EXPECT_EQ(empty.font.page_start[1], 0x8151);
  EXPECT_EQ(empty.font.page_size[1], 2);
  EXPECT_EQ(kdj::page_position(empty.font, 2), 3 * 16);
  ASSERT_EQ(held.font.page_total, 257);
  EXPECT_EQ(held.font.page_start[1], 0x8141);
  EXPECT_EQ(held.font.page_size[1], 2);
  EXPECT_EQ(kdj::page_position(held.font, 2), 3 * 16);
}

TEST(LoadFont, MissingBytesReadAsZero) {
  std::string bytes = fontx2_single("CUT", 8, 16);
  bytes.resize(17 + 16 * 10);
  auto dir = temp_dir();
  write_file(dir / "F.FNT", bytes);
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.font_path = (dir / "F.FNT").string();
  kdj::load_font(rig.p);
  const std::string page = kdj::read_font_bytes(rig.p, 17, 128 * 16);
  ASSERT_EQ(page.size(), 128u * 16);
  EXPECT_EQ(page.substr(0, 160), bytes.substr(17));
  EXPECT_EQ(page.substr(160), std::string(128 * 16 - 160, '\0'));
}

TEST(LoadFont, JapaneseNameAndBothSlashes) {
  auto dir = temp_dir();
  std::filesystem::create_directory(dir / "sub");
  const std::string name = "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88.FNT";  // フォント.FNT
  write_file(dir / "sub" / name, headerless(8));
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.font_path = kdjtest::sjis(dir.string() + "\\sub/" + name);
  ASSERT_FALSE(rig.ends([&] { kdj::load_font(rig.p); })) << rig.out;
  EXPECT_EQ(rig.p.font.glyph_height, 8);
  EXPECT_EQ(rig.trace.front(), "open " + dir.string() + "\\sub/" + name + " rw");
}

TEST(LoadFont, ReadOnlyFileSystemOpensForReadingOnly) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", headerless(16));
  ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only mount on this host";
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.font_path = (ro.path() / "F.FNT").string();
  ASSERT_FALSE(rig.ends([&] { kdj::load_font(rig.p); })) << rig.out;
  EXPECT_EQ(rig.trace.front(), "open " + rig.p.font_path + " ro");
  EXPECT_EQ(rig.p.font.glyph_height, 16);
  EXPECT_EQ(rig.out + rig.console, "");
  EXPECT_EQ(rig.p.last_error, 0);
}

TEST(LoadFont, AnOpenThatFailsGoesToTheTrap) {
  auto dir = temp_dir();
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.display.entry_mode = rig.machine.video.get_mode();
  rig.p.font_path = (dir / "gone" / "F.FNT").string();
  EXPECT_TRUE(rig.ends([&] { kdj::load_font(rig.p); }));
  EXPECT_EQ(rig.out, "Path not found.\r\n");
  EXPECT_EQ(rig.trace, (std::vector<std::string>{"beep L64T142O4C<A"}));
}

}  // namespace
}  // namespace kdjtest
