// The dot editor on glyphs over 24 dots through kdj-replay: its screen against reference
// screens, a dot set with the mouse and saved (exactly that glyph's bytes change), the
// whole-pattern keys, and Save, Impose, View, Clear and Undo.
#include <gtest/gtest.h>

#include <functional>

#include "big_support.h"

namespace kdjtest {
namespace {

const std::string kEnd = key_lines({"Esc", "y"});
const std::string kCloseAndSave = key_lines({"Esc", "C", "y"});

// The editor's cursor position as its top line shows it: "[  3, 12]".
std::string cursor_text(int column, int row) {
  auto two = [](int v) { return (v < 10 ? " " : "") + std::to_string(v); };
  return "[ " + two(column) + ", " + two(row) + "]";
}

TEST(BigEditor, EachSizeAgainstItsReferenceScreen) {
  for (const BigSize& s : kBigSizes) {
    SCOPED_TRACE(s.name());
    const std::string font =
        fontx2_double("BIGFONT", s.w, s.h, {{0x8140, 0x81FC}},
                      [&](uint16_t code) { return framed_glyph(code, s.w, s.h); });
    // The cursor on dot (2, 1), the reference pane showing the next character.
    const BigRun t =
        run_big(font, key_lines({"Enter", "Esc", "V", "Right", "Enter", "Right", "Right", "Down"}) +
                          "shot editor\ndump editor\n" + key_lines({"Esc", "Q"}) + kEnd);
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("editor"), "big-editor-" + s.name()), "");
    const FontxView f(font);
    const std::vector<uint8_t> m = t.dump("editor");
    EXPECT_EQ(magnifier_diff(m, 10, 64, Glyph(s.w, s.h, f.glyph(0x8140)), s.cell, s.span,
                             std::min(2, s.w - 1), std::min(1, s.h - 1)),
              "");
    EXPECT_EQ(magnifier_diff(m, s.reference, 64, Glyph(s.w, s.h, f.glyph(0x8141)), s.cell, s.span),
              "");
    EXPECT_TRUE(shows_text(m, cursor_text(3, 2), 18, 0, 1));
  }
}

TEST(BigEditor, A32DotFontOfADisplayLibrary) {
  const std::string font = read_file(fixture_font("ILGZ32XB.FNT"));
  ASSERT_FALSE(font.empty());
  // 8197h (a full-width sign) edited, 8199h viewed.
  const BigRun t =
      run_big(font, key_lines({"PgDn", "Right", "Right", "Right", "Right", "Right", "Right",
                               "Right", "Right", "Right", "Right", "Right", "Down", "Enter", "Esc",
                               "V", "Right", "Right", "Enter"}) +
                        "shot editor\n" + key_lines({"Esc", "Q"}) + kEnd);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("editor"), "big-editor-ILGZ32XB"), "");
}

// The mouse moves the cursor a dot for every magnifier cell's pixels of motion: 3 mickeys a dot
// at 64 dots, 7 at 25. Space toggles the dot; Close writes the glyph's page back in place.
TEST(BigEditor, ADotSetWithTheMouseAndSavedChangesExactlyThatGlyph) {
  struct Case {
    int w, h, x, y;
  };
  for (Case c : {Case{64, 64, 41, 57}, Case{25, 25, 24, 13}, Case{8, 64, 7, 63}, Case{64, 8, 63, 0},
                 Case{33, 40, 32, 39}, Case{48, 48, 47, 47}}) {
    const BigSize& s = big_size(c.w, c.h);
    SCOPED_TRACE(s.name());
    const std::string font = fontx2_double("BIGFONT", s.w, s.h, {{0x8140, 0x81FC}});
    // On page 1, index 3.
    const int n = std::min(s.capacity(), 189);
    const auto code = static_cast<uint16_t>(0x8140 + n + 3);
    const std::string script = key_lines({"PgDn", "Right", "Right", "Right", "Enter"}) + "mouse " +
                               std::to_string(s.cell * c.x) + " " + std::to_string(s.cell * c.y) +
                               "\nwait\ndump moved\nkey Space\n" + kCloseAndSave + kEnd;
    const BigRun t = run_big(font, script);
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    EXPECT_TRUE(shows_text(t.dump("moved"), cursor_text(c.x + 1, c.y + 1), 18, 0, 1));
    const FontxView before(font);
    Glyph g(s.w, s.h, before.glyph(code));
    g.toggle(c.x, c.y);
    std::string want = font;
    want.replace(*before.offset(code), g.bytes.size(), g.bytes);
    EXPECT_EQ(bytes_diff(t.after(), want), "");
    const int on_page = std::min(n, 189 - n);
    EXPECT_EQ(t.lines("write"),
              std::vector<std::string>{"write FONT.FNT " + std::to_string(22 + n * s.bytes()) +
                                       " " + std::to_string(on_page * s.bytes())});
  }
}

// Pushed past the edges, the mouse stops the cursor on the last dot.
TEST(BigEditor, TheMouseStopsAtTheEdges) {
  const BigSize& s = big_size(64, 64);
  const std::string font = fontx2_double("BIGFONT", 64, 64, {{0x8140, 0x81FC}});
  const BigRun t =
      run_big(font, "key Enter\nmouse 30000 30000\nwait\ndump far\nmouse -3 -3\nwait\ndump back\n" +
                        key_lines({"Esc", "Q"}) + kEnd);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(shows_text(t.dump("far"), cursor_text(64, 64), 18, 0, 1));
  EXPECT_TRUE(shows_text(t.dump("back"), cursor_text(63, 63), 18, 0, 1));
  const FontxView f(font);
  EXPECT_EQ(magnifier_diff(t.dump("back"), 10, 64, Glyph(64, 64, f.glyph(0x8140)), s.cell, s.span,
                           62, 62),
            "");
}

// The whole-pattern keys, and the F2 menu's inversion, closed and saved.
TEST(BigEditor, WholePatternKeysOnLargeGlyphs) {
  struct Op {
    std::vector<std::string> keys;
    std::function<Glyph(const Glyph&)> model;
  };
  const std::vector<Op> ops = {
      {{"^H"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{g.w - 1 - x, y}; });
       }},
      {{"^V"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{x, g.h - 1 - y}; });
       }},
      {{"^S"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{(x + 1) % g.w, y}; });
       }},
      {{"^D"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{(x + g.w - 1) % g.w, y}; });
       }},
      {{"^E"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{x, (y + 1) % g.h}; });
       }},
      {{"^X"},
       [](const Glyph& g) {
         return g.remap([&](int x, int y) { return std::pair{x, (y + g.h - 1) % g.h}; });
       }},
      {{"F2", "I"}, [](const Glyph& g) { return g.inverted(); }},
      {{"^R"}, [](const Glyph& g) { return g.w == g.h ? g.turned() : g.half_turned(); }},
      {{"^R", "^R", "^R", "^R"}, [](const Glyph& g) { return g; }},
  };
  for (const BigSize& s :
       {big_size(64, 64), big_size(48, 48), big_size(25, 25), big_size(64, 8), big_size(33, 40)}) {
    for (const Op& op : ops) {
      SCOPED_TRACE(s.name() + " " + op.keys.front() + " x" + std::to_string(op.keys.size()));
      const std::string font = fontx2_double("BIGFONT", s.w, s.h, {{0x8140, 0x817E}});
      std::string script = key_lines({"Right", "Enter"});
      for (const auto& k : op.keys) script += "key " + k + "\n";
      const BigRun t = run_big(font, script + "dump done\n" + kCloseAndSave + kEnd);
      ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
      const FontxView before(font), after(t.after());
      const Glyph want = op.model(Glyph(s.w, s.h, before.glyph(0x8141)));
      EXPECT_EQ(Glyph(s.w, s.h, after.glyph(0x8141)).bytes, want.bytes);
      EXPECT_EQ(magnifier_diff(t.dump("done"), 10, 64, want, s.cell, s.span, 0, 0), "");
      if (want.bytes == before.glyph(0x8141)) {
        EXPECT_EQ(bytes_diff(t.after(), font),
                  "");  // unchanged: Close asks nothing and writes nothing
      }
    }
  }
}

TEST(BigEditor, SaveToAnotherSlot) {
  const BigSize& s = big_size(64, 64);
  const std::string font = fontx2_double("BIGFONT", 64, 64, {{0x8140, 0x817E}});
  // Edited 8140h (dot 0, 0 toggled), saved in 8147h (Down, Right), and left unchanged after.
  const BigRun t = run_big(font, key_lines({"Enter", "Space", "Esc", "S", "Down", "Right"}) +
                                     "dump save\nkey Enter\ndump asked\nkey y\ndump saved\n" +
                                     key_lines({"Esc", "Q"}) + kEnd);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const FontxView before(font);
  Glyph edited(64, 64, before.glyph(0x8140));
  edited.toggle(0, 0);
  // In save mode the enlarged view shows the edited glyph, and the cell asked for it in reverse.
  EXPECT_TRUE(shows_text(t.dump("save"), " Save Mode ", 61, 248, 1));
  EXPECT_EQ(magnifier_diff(t.dump("save"), 55, 48, edited, s.cell, s.span), "");
  std::vector<uint8_t> reversed(edited.bytes.begin(), edited.bytes.end());
  for (auto& v : reversed) v = static_cast<uint8_t>(~v);
  EXPECT_EQ(screen_rect(t.dump("asked"), 6 + 8, 48 + 64, 8, 64), reversed);
  EXPECT_TRUE(shows_text(t.dump("saved"), "Sjis:8147", 10, 40, 0));
  std::string want = font;
  want.replace(*before.offset(0x8147), edited.bytes.size(), edited.bytes);
  EXPECT_EQ(bytes_diff(t.after(), want), "");
}

TEST(BigEditor, ImposeViewClearAndUndo) {
  const BigSize& s = big_size(48, 48);
  const std::string font = fontx2_double("BIGFONT", 48, 48, {{0x8140, 0x817E}});
  const FontxView before(font);
  const Glyph g0(48, 48, before.glyph(0x8140)), g1(48, 48, before.glyph(0x8141));
  {
    SCOPED_TRACE("impose");
    const BigRun t = run_big(font, key_lines({"Enter", "Esc", "I", "Right", "Enter", "y"}) +
                                       "dump imposed\n" + kCloseAndSave + kEnd);
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    EXPECT_EQ(magnifier_diff(t.dump("imposed"), 10, 64, g0.ored(g1), s.cell, s.span, 0, 0), "");
    std::string want = font;
    want.replace(*before.offset(0x8140), g0.bytes.size(), g0.ored(g1).bytes);
    EXPECT_EQ(bytes_diff(t.after(), want), "");
  }
  {
    SCOPED_TRACE("clear and undo");
    const BigRun t =
        run_big(font, key_lines({"Enter"}) + "dump first\n" + key_lines({"Esc", "L", "y"}) +
                          "dump cleared\n" + key_lines({"Esc", "U", "y"}) + "dump undone\n" +
                          key_lines({"Esc", "C"}) + kEnd);
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    EXPECT_EQ(magnifier_diff(t.dump("cleared"), 10, 64, Glyph(48, 48), s.cell, s.span, 0, 0), "");
    EXPECT_TRUE(rect_is(t.dump("cleared"), s.preview, 64, 6, 48, 0));
    EXPECT_EQ(rect_diff(t.dump("first"), t.dump("undone"), 0, 16, 80, 384), "");
    EXPECT_EQ(bytes_diff(t.after(), font), "");
    EXPECT_TRUE(t.lines("write").empty());
  }
}

}  // namespace
}  // namespace kdjtest
