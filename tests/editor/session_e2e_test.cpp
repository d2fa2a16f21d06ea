// Data safety end to end: across a session of edits, saves to several slots, an overlay and a
// quit, the font file changes in exactly the bytes of the glyphs written, page by page in place,
// and never in length; a refused write ends the program with the file as it was.
#include <gtest/gtest.h>

#include "e2e_support.h"
#include "host/exit_status.h"

namespace kdjtest {
namespace {

Glyph glyph(const FontxView& v, uint16_t code) {
  return Glyph(v.width, v.height, v.glyph(code));
}

TEST(Session, EveryWriteChangesOnlyTheGlyphsWrittenAndWholePagesInPlace) {
  const auto font = double_font();
  const FontxView v(font);
  // The model of the session, step by step.
  Glyph e = glyph(v, 0x8140);
  e.toggle(0, 0);
  const Glyph saved_8142_first = e;
  e.toggle(1, 0);
  const Glyph closed_8142 = e;
  const Glyph closed_8152 = glyph(v, 0x8152).ored(glyph(v, 0x8151));
  const Glyph saved_88a0 = glyph(v, 0x889F).inverted();
  const Glyph saved_8140 = saved_88a0.turned();
  ASSERT_NE(saved_8142_first.bytes, closed_8142.bytes);

  const std::string script =
      keys({"Enter", "Space"}) +                            // edit 8140
      keys({"Esc", "S", "Right", "Right", "Enter", "y"}) +  // save to 8142, edit it
      "dump after_save\n" +                                 //
      keys({"Right", "Space", "Esc", "C", "y"}) +           // close 8142
      keys({"Down", "Enter"}) +                             // edit 8152
      keys({"Esc", "I", "Left", "Enter", "y"}) +            // impose 8151
      keys({"Esc", "C", "y"}) +                             // close 8152
      keys({"PgDn", "Enter"}) +                             // edit 889F on page 1
      "hold ctrl\n" + keys({"^I"}) + "release ctrl\n" +     // invert
      keys({"Esc", "S", "Right", "Enter", "y"}) +           // save to 88A0, edit it
      keys({"^R"}) +                                        // turn
      keys({"Esc", "S", "PgUp", "Enter", "y"}) +            // save to 8140 on page 0
      keys({"Esc", "Q"}) +                                  // saved: no question
      kEndFromTable;
  auto s = run_session(font, script);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;

  const auto after = s.after();
  ASSERT_EQ(after.size(), font.size());
  std::string expected = font;
  auto put = [&](uint16_t code, const Glyph& g) {
    expected.replace(*v.offset(code), g.bytes.size(), g.bytes);
  };
  put(0x8142, closed_8142);
  put(0x8152, closed_8152);
  put(0x88A0, saved_88a0);
  put(0x8140, saved_8140);
  EXPECT_EQ(after, expected);
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != expected[i]) ADD_FAILURE() << "first differing byte at " << i;

  // Page 0 (63 glyphs) lies after the 26-byte header, page 1 (94 glyphs) after page 0.
  const std::string page0 = "write FONT.FNT 26 2016", page1 = "write FONT.FNT 2042 3008";
  EXPECT_EQ(s.writes(), (std::vector<std::string>{page0, page0, page0, page1, page0}));
  EXPECT_EQ(text_diff(s.dump("after_save"), "Sjis:8142", 10, 40), "");
}

TEST(Session, SingleByteFontWritesToTheSecondPage) {
  const auto font = fontx2_single("ANKTEST", 8, 16);
  const FontxView v(font);
  Glyph e = glyph(v, 0x00);
  e.toggle(0, 0);
  auto s = run_session(font, keys({"Enter", "Space", "Esc", "S", "PgDn", "Enter", "y"}) +
                                 "dump saved\n" + keys({"Esc", "Q"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x80, e.bytes}}));
  EXPECT_EQ(s.writes(), std::vector<std::string>{"write FONT.FNT 2065 2048"});
  EXPECT_EQ(text_diff(s.dump("saved"), "Ascii:80", 10, 40), "");
}

TEST(Session, AFullPageOf24DotGlyphsIsReadAndWrittenWhole) {
  // 192 codes in page 0, 17 in page 1.
  const auto font = fontx2_double("BIG24", 24, 24, {{0x8140, 0x81FF}, {0x8240, 0x8250}});
  const FontxView v(font);
  Glyph last = glyph(v, 0x81FF), next = glyph(v, 0x8240);
  last.toggle(0, 0);
  next.toggle(0, 0);
  auto s = run_session(font, keys({"End", "Enter", "Space", "Esc", "C", "y"}) +
                                 keys({"PgDn", "Enter", "Space", "Esc", "C", "y"}) + kEndFromTable);
  ASSERT_EQ(s.run.exit_code, 0) << s.run.err;
  EXPECT_EQ(s.after(), with_glyphs(font, {{0x81FF, last.bytes}, {0x8240, next.bytes}}));
  EXPECT_EQ(s.writes(),
            (std::vector<std::string>{"write FONT.FNT 26 13824", "write FONT.FNT 13850 1224"}));
  // Each write is preceded by a read of the same page.
  const auto lines = s.run.trace_lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("write ", 0) != 0) continue;
    bool read_before = false;
    for (size_t j = i; j-- > 0 && !read_before;)
      if (lines[j] == "read" + lines[i].substr(5)) read_before = true;
    EXPECT_TRUE(read_before) << lines[i];
  }
}

struct RefusedCase {
  const char* name;
  std::string keys;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedWrite : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWrite, EndsTheProgramAndLeavesTheFileAsItWas) {
  const auto font = double_font();
  // Nothing may follow the refused write: the table's Esc and y are never read.
  auto s = run_session(font, keys({"Enter", "Space"}) + GetParam().keys + kEndFromTable,
                       {"--fail", "70"});
  EXPECT_EQ(s.run.exit_code, host::kExitRunFailure) << s.run.err;
  EXPECT_EQ(s.after(), font);
  EXPECT_NE(s.run.err.find("書き込みができません."), std::string::npos) << s.run.err;
  const auto lines = s.run.trace_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "exit 0");
  std::vector<std::string> writes = s.writes();
  EXPECT_EQ(writes.size(), 1u);
  // The cursor is shown again (lines 6 to 7) after the refused write.
  auto write_at = std::find(lines.begin(), lines.end(), writes.at(0));
  EXPECT_NE(std::find(write_at, lines.end(), "cursor 06 07"), lines.end());
}

INSTANTIATE_TEST_SUITE_P(Editor, RefusedWrite,
                         ::testing::Values(RefusedCase{"Close", keys({"Esc", "C", "y"})},
                                           RefusedCase{"Save",
                                                       keys({"Esc", "S", "Right", "Enter", "y"})}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kdjtest
