// Which coding the loader reads a double-byte file in: Shift-JIS codes, or Unicode code points
// where the block table holds codes Shift-JIS does not have; /UNI and /SJIS force either.
#include <gtest/gtest.h>

#include <optional>

#include "run/font_loader.h"
#include "startup/startup_rig.h"
#include "support/fonts.h"

namespace kdjtest {
namespace {

using kdj::Coding;

std::optional<Coding> load_coding(const std::string& bytes,
                                  std::optional<Coding> forced = std::nullopt) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", bytes);
  StartupRig rig;
  kdj::install_error_trap(rig.p);
  rig.p.font_path = (dir / "F.FNT").string();
  rig.p.coding_option = forced;
  if (rig.ends([&] { kdj::load_font(rig.p); })) {
    ADD_FAILURE() << "refused: " << rig.out;
    return std::nullopt;
  }
  return rig.p.font.coding;
}

std::string fixture(const std::string& name) {
  const std::string bytes = read_file(fixture_font(name));
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

TEST(Coding, TheRealFilesReadAsTheirBlockTablesSay) {
  const struct {
    const char* name;
    Coding coding;
  } cases[] = {
      {"MDA_9x14.fnt", Coding::unicode},    {"ib8x8u.fnt", Coding::unicode},
      {"font7x14.fnt", Coding::unicode},    {"unscii-8.fnt", Coding::unicode},
      {"font12x13ja.fnt", Coding::unicode}, {"font9x15.fnt", Coding::unicode},
      {"shnmk16.fnt", Coding::shift_jis},   {"ILGH16XB.FNT", Coding::shift_jis},
      {"font6x8.fnt", Coding::shift_jis},  // single-byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_coding(fixture(c.name)), c.coding);
  }
}

TEST(Coding, TheRuleOnMadeTables) {
  const struct {
    const char* name;
    CodeBlocks blocks;
    Coding coding;
  } cases[] = {
      {"Shift-JIS blocks", {{0x8140, 0x817E}, {0x889F, 0x88FC}}, Coding::shift_jis},
      {"ASCII and kanji code points", {{0x0020, 0x007E}, {0x4E00, 0x4E10}}, Coding::unicode},
      {"a low block that is Shift-JIS-like elsewhere", {{0x0041, 0x0041}}, Coding::unicode},
      // Not Shift-JIS, but nothing below 8100h: some other code, read as Shift-JIS.
      {"trail bytes below 40h only", {{0x8100, 0x813F}}, Coding::shift_jis},
      {"a block over two lead bytes", {{0x81FC, 0x8240}}, Coding::shift_jis},
      {"Shift-JIS and a block of control codes",
       {{0x0000, 0x001F}, {0x8140, 0x817E}},
       Coding::unicode},
      {"no blocks", {}, Coding::shift_jis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(load_coding(fontx2_double("T", 16, 16, c.blocks)), c.coding);
  }
}

TEST(Coding, AnOptionForcesEitherReadingOfADoubleByteFile) {
  const std::string unicode = fixture("unscii-8.fnt");
  const std::string sjis = fixture("shnmk16.fnt");
  EXPECT_EQ(load_coding(unicode, Coding::shift_jis), Coding::shift_jis);
  EXPECT_EQ(load_coding(unicode, Coding::unicode), Coding::unicode);
  EXPECT_EQ(load_coding(sjis, Coding::unicode), Coding::unicode);
  EXPECT_EQ(load_coding(sjis, Coding::shift_jis), Coding::shift_jis);
  // Single-byte and headerless files have no double-byte codes to read either way.
  EXPECT_EQ(load_coding(fixture("font6x8.fnt"), Coding::unicode), Coding::shift_jis);
  EXPECT_EQ(load_coding(headerless(16), Coding::unicode), Coding::shift_jis);
}

}  // namespace
}  // namespace kdjtest
