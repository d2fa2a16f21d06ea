// The font driver's reader of code points, which the rebuild of a Unicode-coded font asks for
// the glyphs of the codes it adds: by the point from a double-byte font coded in Unicode, by
// the point's Shift-JIS code from a Shift-JIS one (the page's fonts are such files), and from
// the single-byte font of the size for ASCII and half-width katakana.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/font_driver.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

constexpr int kSide = 16;

// Each driver file's glyphs told apart from the others' for the same code.
std::string tagged(uint16_t code, int tag) {
  return default_glyph(static_cast<uint16_t>(code ^ tag), kSide, kSide);
}

struct DriverFiles {
  std::string shift_jis, unicode, single_byte;
};

DriverFiles write_driver_files() {
  const auto dir = temp_dir();
  DriverFiles f{(dir / "KNJ.FNT").string(), (dir / "UNI.FNT").string(), (dir / "ANK.FNT").string()};
  write_file(f.shift_jis, fontx2_double("KNJ", kSide, kSide, {{0x8140, 0x81FC}, {0x82A0, 0x82F1}},
                                        [](uint16_t c) { return tagged(c, 0x1000); }));
  write_file(f.unicode, fontx2_double("UNI", kSide, kSide, {{0x0100, 0x017F}, {0x3040, 0x309F}},
                                      [](uint16_t c) { return tagged(c, 0x2000); }));
  write_file(f.single_byte,
             fontx2_single("ANK", kSide, kSide, [](uint16_t c) { return tagged(c, 0x3000); }));
  return f;
}

TEST(DriverByCodePoint, EachFontByItsOwnCoding) {
  const DriverFiles f = write_driver_files();
  const struct {
    const char* name;
    std::vector<std::string> files;
    uint32_t point;
    std::optional<std::string> glyph;  // nullopt: no glyph
  } cases[] = {
      {"hiragana a by Shift-JIS", {f.shift_jis, f.single_byte}, 0x3042, tagged(0x82A0, 0x1000)},
      {"ideographic comma", {f.shift_jis, f.single_byte}, 0x3001, tagged(0x8141, 0x1000)},
      {"ASCII from the single-byte font",
       {f.shift_jis, f.single_byte},
       0x0041,
       tagged(0x41, 0x3000)},
      {"half-width katakana", {f.shift_jis, f.single_byte}, 0xFF71, tagged(0xB1, 0x3000)},
      {"no Shift-JIS code", {f.shift_jis, f.single_byte}, 0x0101, std::nullopt},
      {"Shift-JIS the font lacks", {f.shift_jis, f.single_byte}, 0x4E00, std::nullopt},
      {"hiragana a by its point", {f.unicode, f.single_byte}, 0x3042, tagged(0x3042, 0x2000)},
      {"Latin by its point", {f.unicode, f.single_byte}, 0x0101, tagged(0x0101, 0x2000)},
      {"ASCII the Unicode font lacks", {f.unicode, f.single_byte}, 0x0041, tagged(0x41, 0x3000)},
      {"a point the Unicode font lacks", {f.unicode, f.single_byte}, 0x3001, std::nullopt},
      {"only a single-byte font", {f.single_byte}, 0x0041, tagged(0x41, 0x3000)},
      {"only a single-byte font, kana", {f.single_byte}, 0x3042, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc::FontDriver driver(c.files);
    uint16_t status = 0xFFFF;
    pc::FontReader* reader = driver.query_unicode(kSide, kSide, status);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(reader->width(), kSide);
    EXPECT_EQ(reader->height(), kSide);
    std::string glyph(32, '\x5A');
    const uint16_t read =
        reader->read(static_cast<uint16_t>(c.point), reinterpret_cast<uint8_t*>(glyph.data()));
    if (c.glyph) {
      EXPECT_EQ(read, 0);
      EXPECT_EQ(glyph, *c.glyph);
    } else {
      EXPECT_EQ(read, pc::kFontNoGlyph);
      EXPECT_EQ(glyph, std::string(32, '\x5A'));  // left as it was
    }
  }
}

TEST(DriverByCodePoint, NoFontOfTheSizeIsNoReader) {
  const DriverFiles f = write_driver_files();
  pc::FontDriver driver(std::vector<std::string>{f.shift_jis, f.single_byte});
  uint16_t status = 0;
  EXPECT_EQ(driver.query_unicode(24, 24, status), nullptr);
  EXPECT_EQ(status, pc::kFontNoSize);
  EXPECT_EQ(driver.query_unicode(0, kSide, status), nullptr);
  EXPECT_EQ(status, pc::kFontNoSize);
  // The Shift-JIS reader of the size is the one it was.
  pc::FontReader* sjis = driver.query(pc::GlyphKind::double_byte, kSide, kSide, status);
  ASSERT_NE(sjis, nullptr);
  EXPECT_NE(sjis, driver.query_unicode(kSide, kSide, status));
  std::string glyph(32, '\0');
  EXPECT_EQ(sjis->read(0x82A0, reinterpret_cast<uint8_t*>(glyph.data())), 0);
  EXPECT_EQ(glyph, tagged(0x82A0, 0x1000));
  EXPECT_EQ(sjis->read(0x3042, reinterpret_cast<uint8_t*>(glyph.data())), pc::kFontNoGlyph);
}

}  // namespace
}  // namespace kdjtest
