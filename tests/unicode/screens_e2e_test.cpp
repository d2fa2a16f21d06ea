// Unicode-coded fonts on the screens: the code labels of the table and the dot editor, the
// information screen, and /UNI and /SJIS forcing either reading.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/sjis.h"
#include "unicode_support.h"

namespace kdjtest {
namespace {

const std::string kTableLabels = "dump first\n" + key_lines({"Right"}) + "dump second\n";
const std::string kEditorLabel = key_lines({"Enter"}) + "dump editor\n" + key_lines({"Esc", "Q"});

TEST(UnicodeLabels, TheTableAndTheEditorShowCodePoints) {
  for (const std::string& name : kUnicodeFonts) {
    SCOPED_TRACE(name);
    const std::string font = fixture_bytes(name);
    const FontxView view(font);
    ASSERT_GE(view.blocks.size(), 1u);
    // The first page is the first block's: its first code, and the one after it (each of the
    // six has at least two codes in its first block but ib8x8u, whose next block follows).
    const std::vector<uint16_t> codes = view.codes();
    ASSERT_GE(codes.size(), 2u);
    // A file the editor only shows opens no dot editor.
    const bool writable = std::find(kWritableUnicodeFonts.begin(), kWritableUnicodeFonts.end(),
                                    name) != kWritableUnicodeFonts.end();
    const UnicodeRun t = run_font(font, kTableLabels + (writable ? kEditorLabel : "") + kEnd);
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    const auto first = t.dump("first"), second = t.dump("second");
    ASSERT_FALSE(second.empty());
    expect_table_label(first, codes[0]);
    expect_table_label(second, codes[1]);
    if (writable) expect_editor_label(t.dump("editor"), codes[1]);
    EXPECT_EQ(t.after(), font);
  }
}

TEST(UnicodeLabels, AtEverySizeWithBig) {
  for (const int side : {1, 24, 32, 64}) {
    SCOPED_TRACE(side);
    const std::string font = fontx2_double("T", side, side, {{0x0020, 0x007E}, {0x3041, 0x3096}});
    const UnicodeRun t = run_font(font, kTableLabels + kEditorLabel + kEnd, " /BIG");
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    const auto second = t.dump("second");
    ASSERT_FALSE(second.empty());
    expect_table_label(t.dump("first"), 0x0020);
    expect_table_label(second, 0x0021);
    expect_editor_label(t.dump("editor"), 0x0021);
  }
}

TEST(UnicodeLabels, OptionsForceEitherReading) {
  const std::string unicode = fixture_bytes("unscii-8.fnt");  // first code 0197h
  const std::string sjis = fixture_bytes("shnmk16.fnt");      // first code 8140h
  const struct {
    const std::string* font;
    const char* options;
    bool code_points;
  } cases[] = {
      {&unicode, "", true},
      {&unicode, " /SJIS", false},
      {&unicode, " -sjis", false},
      {&unicode, " /VM=74 -SJIS", false},
      {&unicode, " /UNI /SJIS", false},  // the last one given
      {&unicode, " /SJIS /UNI", true},
      {&unicode, " SJIS", true},
      {&sjis, "", false},
      {&sjis, " /UNI", true},
      {&sjis, " -Uni", true},
      {&sjis, " /BIG/UNI", true},
      {&sjis, " /UN", false},
      {&sjis, " UNI", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    const FontxView view(*c.font);
    const unsigned code = view.codes().at(0);
    const UnicodeRun t =
        run_font(*c.font, "dump table\nkey Tab\ndump info\nkey x\n" + kEnd, c.options);
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    const auto table = t.dump("table"), info = t.dump("info");
    ASSERT_FALSE(info.empty());
    if (c.code_points) {
      expect_table_label(table, code);
      EXPECT_TRUE(shows_text(info, "Type  : unicode", 22, 196, 0));
    } else {
      EXPECT_TRUE(shows_text(table, "Sjis:" + hex4(code), 57, 24, 0));
      EXPECT_TRUE(shows_text(table, "JIS:", 68, 24, 0));
      EXPECT_TRUE(shows_text(info, "Type  : sjis", 22, 196, 0));
    }
  }
}

TEST(UnicodeInfo, TheTypeLineNamesTheCoding) {
  for (const std::string& name : kUnicodeFonts) {
    SCOPED_TRACE(name);
    const UnicodeRun t = run_font(fixture_bytes(name), "key Tab\ndump info\nkey x\n" + kEnd);
    const auto info = t.dump("info");
    ASSERT_FALSE(info.empty());
    EXPECT_TRUE(shows_text(info, "Type  : unicode", 22, 196, 0));
    // The rest of the panel as for any font.
    EXPECT_TRUE(shows_text(info, "File name:FONT.FNT", 19, 144, 0));
    EXPECT_TRUE(shows_text(info, sjis("Nameは[ F2 ]キーで変更"), 19, 288, 0));
  }
}

}  // namespace
}  // namespace kdjtest
