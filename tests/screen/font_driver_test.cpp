#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screen/font_driver_interface.h"
#include "screen/text_output.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdj {
namespace {

namespace fs = std::filesystem;

const kdjtest::CodeBlocks kBlocks = {{0x8140, 0x817E}, {0x889F, 0x88FC}};

// FONTX2 fixtures: 8 x 16 single-byte and 16 x 16 double-byte.
struct Fixtures {
  Fixtures() : dir(kdjtest::temp_dir()) {
    kdjtest::write_file(single, kdjtest::fontx2_single("ANK16", 8, 16));
    kdjtest::write_file(dual, kdjtest::fontx2_double("KANJI16", 16, 16, kBlocks));
  }
  ~Fixtures() { fs::remove_all(dir); }
  fs::path dir;
  fs::path single = dir / "ANK16.FNT";
  fs::path dual = dir / "KNJ16.FNT";
};

pc::PcConfig with_fonts(const std::string& list, bool mouse = true) {
  pc::PcConfig config;
  config.fonts = list;
  config.mouse = mouse;
  return config;
}

TEST(FontDriverInterface, MousePresentIsTheResetAnswersLowByte) {
  Fixtures f;
  for (bool mouse : {true, false}) {
    pc::Pc machine(with_fonts(f.single.string() + ":" + f.dual.string(), mouse));
    Program p(machine);
    p.screen.mouse_present = 0x5A;
    init_font_driver(p);
    EXPECT_EQ(p.screen.mouse_present, mouse ? 0xFF : 0x00);
  }
}

TEST(FontDriverInterface, BothReadersObtained) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string() + ":" + f.dual.string()));
  Program p(machine);
  ASSERT_EQ(init_font_driver(p), 0);
  ASSERT_NE(p.screen.single_byte_reader, nullptr);
  ASSERT_NE(p.screen.double_byte_reader, nullptr);
  std::string glyph(32, '\0');
  p.screen.single_byte_reader->read('A', reinterpret_cast<uint8_t*>(glyph.data()));
  EXPECT_EQ(glyph.substr(0, 16), kdjtest::default_glyph('A', 8, 16));
  p.screen.double_byte_reader->read(0x889F, reinterpret_cast<uint8_t*>(glyph.data()));
  EXPECT_EQ(glyph, kdjtest::default_glyph(0x889F, 16, 16));
}

TEST(FontDriverInterface, NoDoubleByteFontFails) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string()));
  Program p(machine);
  EXPECT_EQ(init_font_driver(p), -1);
  EXPECT_EQ(p.screen.double_byte_reader, nullptr);
}

TEST(FontDriverInterface, ReadDriverGlyphAtTheFontsSize) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string() + ":" + f.dual.string()));
  Program p(machine);
  Bytes pattern(32, '\0');
  read_driver_glyph(p, pattern, 0x8150, 16, 16);
  EXPECT_EQ(pattern, kdjtest::default_glyph(0x8150, 16, 16));
  EXPECT_NE(p.screen.rebuild_reader, nullptr);

  // A pattern sized short is filled as far as it goes and never written past.
  Bytes shorter(10, '\0');
  read_driver_glyph(p, shorter, 0x8150, 16, 16);
  EXPECT_EQ(shorter, kdjtest::default_glyph(0x8150, 16, 16).substr(0, 10));
}

TEST(FontDriverInterface, ReadDriverGlyphOfASizeNotOfferedLeavesThePattern) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string() + ":" + f.dual.string()));
  Program p(machine);
  uint16_t status = 0;
  ASSERT_EQ(machine.fonts.query(pc::GlyphKind::double_byte, 24, 24, status), nullptr);
  Bytes pattern(72, '\0');
  EXPECT_EQ(read_driver_glyph(p, pattern, 0x889F, 24, 24), static_cast<int16_t>(status));
  EXPECT_EQ(pattern, Bytes(72, '\0'));
}

TEST(FontDriverInterface, DrawTextObtainsTheReadersWhenMissing) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string() + ":" + f.dual.string()));
  Program p(machine);
  draw_text(p, "A\x88\x9F", 0, 0, 0);
  ASSERT_NE(p.screen.single_byte_reader, nullptr);
  EXPECT_EQ(kdjtest::screen_rect_string(machine.video.memory, 0, 0, 1, 16),
            kdjtest::default_glyph('A', 8, 16));
  EXPECT_EQ(kdjtest::screen_rect_string(machine.video.memory, 1, 0, 2, 16),
            kdjtest::default_glyph(0x889F, 16, 16));
}

TEST(FontDriverInterface, DrawTextWithoutADriverDrawsBlankCells) {
  Fixtures f;
  pc::Pc machine(with_fonts(f.single.string()));  // no double-byte font
  Program p(machine);
  machine.video.memory.fill(0x5A);
  draw_text(p, "\x88\x9F", 0, 0, 1);
  EXPECT_EQ(p.screen.double_byte_reader, nullptr);
  EXPECT_TRUE(kdjtest::rect_is(machine.video.memory, 0, 0, 2, 16, 0xFF));
}

}  // namespace
}  // namespace kdj
