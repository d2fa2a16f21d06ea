#include "rebuild/rebuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/code_map.h"
#include "codemap/harness.h"
#include "startup/error_trap.h"

namespace kdj {
namespace {

using namespace kdjtest;

void put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

// A double-byte font whose glyphs also depend on the block, so that a code held by two
// blocks has two different glyphs.
std::string font_by_block(int w, int h, const CodeBlocks& blocks,
                          const std::function<std::string(size_t, uint16_t)>& glyph) {
  std::string f = "FONTX2TESTNAME";
  f += static_cast<char>(w);
  f += static_cast<char>(h);
  f += '\x01';
  f += static_cast<char>(blocks.size());
  for (auto [first, last] : blocks) {
    put16(f, first);
    put16(f, last);
  }
  for (size_t k = 0; k < blocks.size(); ++k)
    for (uint32_t c = blocks[k].first; c <= blocks[k].second; ++c) {
      std::string g = glyph(k, static_cast<uint16_t>(c));
      g.resize(glyph_bytes(w, h), '\0');
      f += g;
    }
  return f;
}

void mark(Program& p, uint16_t first, uint16_t last, bool on = true) {
  for (uint32_t c = first; c <= last; ++c) {
    uint16_t& w = p.browser.code_bitmap[c >> 4];
    const uint16_t bit = static_cast<uint16_t>(1u << (c & 15));
    w = static_cast<uint16_t>(on ? (w | bit) : (w & ~bit));
  }
}

// Marks as the code map leaves them, then leaves with `key`, Shift held or not.
void leave_map(Harness& h, const Bytes& key, bool shift) {
  h.p.browser.bitmap_built = true;
  h.p.browser.bitmap_changed = true;
  h.machine.keyboard.set_held(shift ? pc::kLeftShift : 0);
  rebuild_font(h.p, key);
  h.machine.keyboard.set_held(0);
}

struct Fixture {
  std::filesystem::path dir = temp_dir();
  std::filesystem::path old_path = dir / "fonts" / "OLD.FNT";
  std::filesystem::path new_path = dir / "fonts" / "OLD.NEW";
  Fixture() { std::filesystem::create_directories(dir / "fonts"); }
};

TEST(Rebuild, SameCodesGiveTheSameGlyphDataInMergedBlocks) {
  Fixture fx;
  const CodeBlocks old_blocks = {
      {0x8140, 0x817E}, {0x8180, 0x81FC}, {0x8240, 0x8250}, {0x8251, 0x8260}, {0x889F, 0x8A10}};
  const std::string old_font = fontx2_double("MINCHO16", 16, 16, old_blocks);
  Harness h;
  h.open_font(fx.old_path, old_font);
  build_code_bitmap(h.p);
  leave_map(h, "\r", true);

  const FontxView got(read_file(fx.new_path));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.data.substr(0, 17), old_font.substr(0, 17));
  EXPECT_EQ(got.blocks,
            (CodeBlocks{{0x8140, 0x817E}, {0x8180, 0x81FC}, {0x8240, 0x8260}, {0x889F, 0x8A10}}));
  EXPECT_EQ(got.header_length, 18u + 4 * 4);
  const FontxView old_view(old_font);
  EXPECT_EQ(got.data.substr(got.header_length), old_font.substr(old_view.header_length));
  EXPECT_EQ(read_file(fx.old_path), old_font);
  EXPECT_FALSE(h.p.browser.bitmap_built);
  EXPECT_FALSE(h.p.browser.bitmap_changed);
  for (const auto& line : h.trace) EXPECT_NE(line.rfind("write " + fx.old_path.string(), 0), 0u);
  EXPECT_EQ(h.p.font.handle != 0 && h.machine.dos.is_open(h.p.font.handle), true);
}

TEST(Rebuild, CodesOfEarlierAndRepeatedBlocksComeFromTheFirstBlockHoldingThem) {
  Fixture fx;
  // Out of code order, a repeated range and a block spanning a high byte.
  const CodeBlocks old_blocks = {
      {0x8240, 0x824F}, {0x8140, 0x814F}, {0x8145, 0x8148}, {0x81F0, 0x8210}};
  auto glyph = [](size_t block, uint16_t code) {
    return std::string(32, static_cast<char>(block * 64 + (code & 63) + 1));
  };
  const std::string old_font = font_by_block(16, 16, old_blocks, glyph);
  Harness h;
  h.open_font(fx.old_path, old_font);
  build_code_bitmap(h.p);
  leave_map(h, "\r", true);

  const FontxView got(read_file(fx.new_path));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x814F}, {0x81F0, 0x8210}, {0x8240, 0x824F}}));
  const FontxView old_view(old_font);
  for (uint16_t code : got.codes()) {
    ASSERT_FALSE(old_view.glyph(code).empty());
    EXPECT_EQ(got.glyph(code), old_view.glyph(code)) << std::hex << code;
  }
  EXPECT_EQ(got.glyph(0x8146), glyph(1, 0x8146));  // not the repeat's glyph
}

TEST(Rebuild, DroppedCodesAreLeftOut) {
  Fixture fx;
  const std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x817E}});
  Harness h;
  h.open_font(fx.old_path, old_font);
  build_code_bitmap(h.p);
  mark(h.p, 0x8150, 0x815F, false);
  leave_map(h, "\r", true);
  const FontxView got(read_file(fx.new_path));
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x814F}, {0x8160, 0x817E}}));
  const FontxView old_view(old_font);
  for (uint16_t code : got.codes()) EXPECT_EQ(got.glyph(code), old_view.glyph(code));
  EXPECT_EQ(got.data.size(), got.header_length + 32u * (16 + 31));
}

TEST(Rebuild, GlyphsPastTheEndOfAShortOldFileAreBlank) {
  Fixture fx;
  std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x814F}});
  old_font.resize(old_font.size() - 32 * 3 - 5);  // the last three glyphs and more are cut
  Harness h;
  h.open_font(fx.old_path, old_font);
  build_code_bitmap(h.p);
  leave_map(h, "\r", true);
  const FontxView got(read_file(fx.new_path));
  ASSERT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x814F}}));
  EXPECT_EQ(got.glyph(0x814B), default_glyph(0x814B, 16, 16));
  std::string cut = default_glyph(0x814C, 16, 16).substr(0, 27) + std::string(5, '\0');
  EXPECT_EQ(got.glyph(0x814C), cut);
  EXPECT_EQ(got.glyph(0x814F), std::string(32, '\0'));
}

TEST(Rebuild, NewCodesTakeTheDriverGlyphAtTheFontSize) {
  Fixture fx;
  const std::filesystem::path driver = fx.dir / "DRIVER16.FNT";
  write_file(driver, fontx2_double("DRIVER", 16, 16, {{0x8140, 0x81FC}, {0x889F, 0x88FC}},
                                   [](uint16_t c) { return std::string(32, char(c ^ 0x5A)); }));
  pc::PcConfig config;
  config.fonts = driver.string();
  Harness h(config);
  const std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81FC}});
  h.open_font(fx.old_path, old_font);
  build_code_bitmap(h.p);
  mark(h.p, 0x817F, 0x817F);  // between the two blocks
  mark(h.p, 0x88A0, 0x88A1);
  mark(h.p, 0x9000, 0x9000);  // the driver has no such character
  leave_map(h, "\r", true);
  const FontxView got(read_file(fx.new_path));
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x81FC}, {0x88A0, 0x88A1}, {0x9000, 0x9000}}));
  EXPECT_EQ(got.glyph(0x817F), std::string(32, char(0x7F ^ 0x5A)));
  EXPECT_EQ(got.glyph(0x88A0), std::string(32, char(0xA0 ^ 0x5A)));
  EXPECT_EQ(got.glyph(0x9000), std::string(32, '\0'));
  EXPECT_EQ(got.glyph(0x8180), default_glyph(0x8180, 16, 16));
}

TEST(Rebuild, NoDriverGlyphOfTheFontSizeGivesBlank) {
  Fixture fx;
  const std::filesystem::path driver = fx.dir / "DRIVER16.FNT";
  write_file(driver, fontx2_double("DRIVER", 16, 16, {{0x8140, 0x81FC}},
                                   [](uint16_t) { return std::string(32, '\xFF'); }));
  pc::PcConfig config;
  config.fonts = driver.string();
  Harness h(config);
  h.open_font(fx.old_path, fontx2_double("X", 24, 24, {{0x8140, 0x817E}}));
  build_code_bitmap(h.p);
  mark(h.p, 0x8180, 0x8181);
  leave_map(h, "\r", true);
  const FontxView got(read_file(fx.new_path));
  EXPECT_EQ(got.blocks, (CodeBlocks{{0x8140, 0x817E}, {0x8180, 0x8181}}));
  EXPECT_EQ(got.glyph(0x8180), std::string(72, '\0'));
  EXPECT_EQ(got.glyph(0x8181), std::string(72, '\0'));
}

TEST(Rebuild, NewNameOfANewFileIsNW1) {
  Fixture fx;
  const std::filesystem::path old_path = fx.dir / "fonts" / "k16.new";
  Harness h;
  h.open_font(old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
  build_code_bitmap(h.p);
  leave_map(h, "\r", true);
  EXPECT_TRUE(std::filesystem::exists(fx.dir / "fonts" / "k16.NW1"));
}

TEST(Rebuild, ProgressPanelBeforeAnyFileIsTouched) {
  Fixture fx;
  Harness h;
  h.open_font(fx.old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
  h.record_text();
  build_code_bitmap(h.p);
  leave_map(h, "\r", true);
  const std::string& d = h.drawn;
  const std::vector<std::string> texts = {
      // フォントの再構築中です
      "\x83t\x83H\x83\x93\x83g\x82\xCC\x8D\xC4\x8D\x5C\x92z\x92\x86\x82\xC5\x82\xB7",
      std::string(30, '\x06'),
      "[OLD.FNT] \x82\xA9\x82\xE7",                                  // [OLD.FNT] から
      "[OLD.NEW] \x82\xF0\x8D\xEC\x90\xAC\x92\x86\x82\xC5\x82\xB7",  // [OLD.NEW] を作成中です
      // しばらくお待ちください.
      "\x82\xB5\x82\xCE\x82\xE7\x82\xAD\x82\xA8\x91\xD2\x82\xBF\x82\xAD\x82\xBE\x82\xB3\x82\xA2.",
  };
  size_t at = 0;
  for (const auto& t : texts) {
    const size_t found = d.find(t, at);
    ASSERT_NE(found, std::string::npos) << t;
    at = found + t.size();
  }
  EXPECT_LE(at, d.find("<create "));  // nothing of the files before the panel
}

struct Decision {
  const char* name;
  bool changed;
  Bytes key;
  bool shift;
  bool writes;
  bool flags_after;
};

TEST(Rebuild, EntryDecision) {
  const std::vector<Decision> cases = {
      {"unchanged Shift+Enter", false, "\r", true, false, true},
      {"unchanged Esc", false, "\x1b", false, false, true},
      {"Enter keeps the marks", true, "\r", false, false, true},
      {"Esc drops the marks", true, "\x1b", false, false, false},
      {"Shift+Esc drops the marks", true, "\x1b", true, false, false},
      {"Shift+Enter writes", true, "\r", true, true, false},
  };
  for (const auto& c : cases) {
    Fixture fx;
    Harness h;
    h.open_font(fx.old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
    build_code_bitmap(h.p);
    h.p.browser.bitmap_built = true;
    h.p.browser.bitmap_changed = c.changed;
    h.machine.keyboard.set_held(c.shift ? pc::kRightShift : 0);
    rebuild_font(h.p, c.key);
    EXPECT_EQ(std::filesystem::exists(fx.new_path), c.writes) << c.name;
    EXPECT_EQ(h.traced("create"), c.writes) << c.name;
    EXPECT_EQ(h.p.browser.bitmap_built, c.flags_after) << c.name;
    EXPECT_EQ(h.p.browser.bitmap_changed, c.flags_after && c.changed) << c.name;
  }
}

TEST(Rebuild, MoreThan255RunsWriteNothingAndKeepTheMarks) {
  Fixture fx;
  Harness h;
  h.open_font(fx.old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
  build_code_bitmap(h.p);
  for (uint16_t c = 0x9000; c < 0x9000 + 2 * 255; c += 2) mark(h.p, c, c);  // 255 + 1 runs
  const std::vector<uint16_t> before = h.p.browser.code_bitmap;
  h.keys({"x"});  // the key that closes the notice
  leave_map(h, "\r", true);
  EXPECT_FALSE(std::filesystem::exists(fx.new_path));
  EXPECT_FALSE(h.traced("create"));
  EXPECT_TRUE(h.p.browser.bitmap_built);
  EXPECT_TRUE(h.p.browser.bitmap_changed);
  EXPECT_EQ(h.p.browser.code_bitmap, before);
  EXPECT_TRUE(h.pending.empty() && h.machine.keyboard.empty());

  // The notice waits for its key.
  Harness waiting;
  waiting.open_font(fx.old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
  waiting.p.browser.code_bitmap = before;
  EXPECT_THROW(leave_map(waiting, "\r", true), KeysExhausted);
}

TEST(Rebuild, Exactly255RunsAreWritten) {
  Fixture fx;
  Harness h;
  h.open_font(fx.old_path, fontx2_double("X", 16, 16, {{0x8140, 0x8141}}));
  build_code_bitmap(h.p);
  for (uint16_t c = 0x9000; c < 0x9000 + 2 * 254; c += 2) mark(h.p, c, c);  // 254 + 1 runs
  leave_map(h, "\r", true);
  const FontxView got(read_file(fx.new_path));
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.blocks.size(), 255u);
  EXPECT_EQ(got.data.size(), 18u + 4 * 255 + 32u * (2 + 254));
}

TEST(Rebuild, RefusedCreateEndsTheProgramAndLeavesTheOldFile) {
  Fixture fx;
  pc::PcConfig config;
  config.dos.fail_writes = pc::kPermissionDenied;
  Harness h(config);
  const std::string old_font = fontx2_double("X", 16, 16, {{0x8140, 0x8141}});
  h.open_font(fx.old_path, old_font);
  install_error_trap(h.p);
  build_code_bitmap(h.p);
  EXPECT_THROW(leave_map(h, "\r", true), ProgramEnd);
  EXPECT_EQ(h.p.last_error, pc::kPermissionDenied);
  EXPECT_FALSE(std::filesystem::exists(fx.new_path));
  EXPECT_EQ(read_file(fx.old_path), old_font);
}

}  // namespace
}  // namespace kdj

namespace kdj {
namespace {

// Real fonts: a well-formed Shift-JIS font, and Unicode-coded ones whose blocks span high
// bytes and repeat (font7x14.fnt has 102 blocks FFFF-FFFF, each with its own glyph).
TEST(Rebuild, RealFontsKeepEveryGlyphOfTheirCodeSpace) {
  for (const char* name : {"ILGZ16XB.FNT", "font7x14.fnt", "MDA_9x14.fnt", "ib8x8u.fnt"}) {
    const std::filesystem::path source = fixture_font(name);
    const std::string old_font = read_file(source);
    Fixture fx;
    Harness h;
    h.open_font(fx.old_path, old_font);
    build_code_bitmap(h.p);
    leave_map(h, "\r", true);
    const FontxView got(read_file(fx.new_path));
    ASSERT_TRUE(got.valid) << name;
    const FontxView old(old_font);
    std::vector<uint16_t> codes = old.codes();
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    EXPECT_EQ(got.codes(), codes) << name;
    for (uint16_t c : codes) ASSERT_EQ(got.glyph(c), old.glyph(c)) << name << " " << std::hex << c;
    EXPECT_EQ(read_file(fx.old_path), old_font);
  }
}

}  // namespace
}  // namespace kdj
