// Unicode-coded fonts in use: the jump by code point or typed character, a dot edited and
// saved into exactly its glyph's bytes, and the code map's pages of code points.
#include <gtest/gtest.h>

#include <set>

#include "support/sjis.h"
#include "unicode_support.h"

namespace kdjtest {
namespace {

const std::string kCircle = "\x81\x9B", kDash = "\x81\x7C";  // ○ －

// F3, the text typed into the jump field (UTF-8, typed as the keyboard gives it), Enter.
std::string jump(const std::string& text) {
  return key_lines({"F3"}) + "text " + text + "\n" + key_lines({"Enter"});
}

TEST(UnicodeJump, ByCodePointOrTypedCharacter) {
  const struct {
    const char* font;
    std::string text;
    unsigned lands;  // the code the cursor is on afterwards
  } cases[] = {
      {"font7x14.fnt", "U+00E9", 0x00E9},
      {"font7x14.fnt", "u+3b1", 0x03B1},
      {"font7x14.fnt", "0101", 0x0101},
      {"font7x14.fnt", "e9", 0x00E9},
      {"font7x14.fnt", "×", 0x00D7},  // Shift-JIS 817Eh
      {"font7x14.fnt", "α", 0x03B1},  // 83BFh
      {"unscii-8.fnt", "α", 0x03B1},
      {"MDA_9x14.fnt", "U+0000", 0x0000},
      {"font12x13ja.fnt", "あ", 0x3042},  // 82A0h, in a block past the 255th
      {"ib8x8u.fnt", "U+00D7", 0x00D7},
      // Codes the font lacks leave the cursor where it was, on the second code.
      {"font7x14.fnt", "U+0080", 0x0021},
      {"font7x14.fnt", "あ", 0x0021},
      {"font7x14.fnt", "8140", 0x0021},  // "×" as a Shift-JIS code means nothing here
      // No digits: no code, not U+0000, which this font holds.
      {"MDA_9x14.fnt", "ZZZZ", 0x0001},
      {"MDA_9x14.fnt", "J2121", 0x0001},
      {"MDA_9x14.fnt", "U+", 0x0001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.text);
    const UnicodeRun t = run_font(fixture_bytes(c.font),
                                  key_lines({"Right"}) + jump(c.text) + "dump jumped\n" + kEnd);
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    const auto m = t.dump("jumped");
    ASSERT_FALSE(m.empty());
    expect_table_label(m, c.lands);
  }
}

// A set bit of a glyph's top left dot, flipped by Space in the dot editor.
TEST(UnicodeEdit, ADotSavedChangesExactlyThatGlyph) {
  for (const std::string& name : kWritableUnicodeFonts) {
    SCOPED_TRACE(name);
    const std::string font = fixture_bytes(name);
    const FontxView view(font);
    const std::vector<uint16_t> codes = view.codes();
    const uint16_t code = codes.at(codes.size() / 2);
    const UnicodeRun t =
        run_font(font, jump(code_point(code)) + key_lines({"Enter", "Space"}) + "dump edited\n" +
                           key_lines({"Esc", "C"}) + key_lines({"y"}) + kEnd);
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    expect_editor_label(t.dump("edited"), code);
    std::string expected = font;
    const size_t at = view.offset(code).value();
    expected[at] = static_cast<char>(expected[at] ^ 0x80);
    EXPECT_EQ(t.after(), expected);
  }
}

std::set<unsigned> codes_of(const std::string& font) {
  std::set<unsigned> s;
  for (uint16_t c : FontxView(font).codes()) s.insert(c);
  return s;
}

// The map of the group `base`: row labels of code points, a mark for each code of `held`.
void expect_map(Memory m, unsigned base, const std::set<unsigned>& held) {
  ASSERT_FALSE(m.empty());
  EXPECT_TRUE(shows_text(m, "0 1 2 3 4 5 6 7 8 9 A B C D E F", 18, 56, 1));
  for (unsigned row = 0; row < 16; ++row) {
    EXPECT_TRUE(shows_text(m, hex4(base + 16 * row), 12, 80 + 16 * row, 1)) << row;
    for (unsigned column = 0; column < 16; ++column) {
      const unsigned code = base + 16 * row + column;
      EXPECT_TRUE(
          shows_text(m, held.count(code) ? kCircle : kDash, 17 + 2 * column, 80 + 16 * row, 0))
          << hex4(code);
    }
  }
}

TEST(UnicodeCodeMap, PagesOfCodePointsFromTheCurrentGroup) {
  const std::string font = fixture_bytes("unscii-8.fnt");  // first page at 0197h
  const std::set<unsigned> held = codes_of(font);
  const UnicodeRun t =
      run_font(font, key_lines({"^Q", "^P"}) + "dump group1\n" + key_lines({"PgDn"}) +
                         "dump group2\n" + key_lines({"PgUp", "PgUp"}) + "dump group0\n" +
                         key_lines({"PgUp"}) + "dump still0\n" + key_lines({"Esc"}) + kEnd);
  EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_map(t.dump("group1"), 0x0100, held);
  expect_map(t.dump("group2"), 0x0200, held);
  expect_map(t.dump("group0"), 0x0000, held);
  expect_map(t.dump("still0"), 0x0000, held);
  EXPECT_EQ(t.after(), font);
}

TEST(UnicodeCodeMap, MarksKeptAfterEnterAndDroppedAfterEsc) {
  const std::string font = fixture_bytes("font7x14.fnt");  // first page at 0020h
  std::set<unsigned> held = codes_of(font);
  ASSERT_EQ(held.count(0x0000), 0u);
  ASSERT_EQ(held.count(0x0020), 1u);
  // Space on 0000h and on 0001h marks them; Right past 0002h; Space on 0003h too. Enter
  // leaves with the marks kept; Esc then drops them.
  const std::string map = key_lines({"^Q", "^P"});
  const UnicodeRun t =
      run_font(font, map + key_lines({"Space", "Space", "Right", "Space"}) + "dump marked\n" +
                         key_lines({"Enter"}) + map + "dump reopened\n" + key_lines({"Esc"}) + map +
                         "dump dropped\n" + key_lines({"Esc"}) + kEnd);
  EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
  std::set<unsigned> marked = held;
  marked.insert({0x0000, 0x0001, 0x0003});
  expect_map(t.dump("marked"), 0x0000, marked);
  expect_map(t.dump("reopened"), 0x0000, marked);
  expect_map(t.dump("dropped"), 0x0000, held);
  EXPECT_EQ(t.after(), font);
  EXPECT_FALSE(std::filesystem::exists(t.r.dir / "FONT.NEW"));
}

}  // namespace
}  // namespace kdjtest
