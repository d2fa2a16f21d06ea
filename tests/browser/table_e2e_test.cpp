// The character table driven through kdj-replay: the screen bytes of the table, the page
// reads and the page scroll's writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "dialogs/test_rig.h"
#include "host/exit_status.h"
#include "program/sjis_literal.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"
#include "support/screens.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

const std::string kQuit =
    "   KD \x82\xF0\x8FI\x97\xB9\x82\xB5\x82\xDC\x82\xB7.";  //    KD を終了します.
const std::string kNo = " \x82\xA2\x82\xA2\x82\xA6 ";        //  いいえ

// Three blocks: pages of 100, 192 and 3 codes.
const CodeBlocks kThreePages = {{0x8140, 0x81A3}, {0x8240, 0x82FF}, {0x8340, 0x8342}};
constexpr int kHeader3 = 18 + 4 * 3;

struct TableRun {
  std::string font;  // the file's bytes before the run
  ReplayResult r;
  std::string after() const { return read_file(r.dir / "FONT.FNT"); }
  std::vector<std::string> lines(const std::string& word) const {
    std::vector<std::string> out;
    for (const auto& l : r.trace_lines()) {
      if (l.rfind(word + " ", 0) == 0) out.push_back(l);
    }
    return out;
  }
};

TableRun run(const std::string& font, const std::string& script, std::vector<std::string> opts = {},
             bool read_only = false, const std::string& options = "") {
  TableRun out{font, {}};
  fs::path dir = temp_dir();
  write_file(dir / "FONT.FNT", font);
  if (read_only)
    fs::permissions(dir / "FONT.FNT", fs::perms::owner_write, fs::perm_options::remove);
  out.r = run_replay(script, "FONT.FNT" + options, opts, dir, {screen_fonts_variable()});
  return out;
}

std::string hex_of(unsigned v, int digits = 4) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, v & 0xFFFF);
  return text;
}

std::vector<uint8_t> bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// The screen bytes of table cell k of a font w dots wide and h high.
std::vector<uint8_t> cell(Memory m, int k, int w, int h) {
  return screen_rect(m, 6 + 3 * (k % 16), 48 + 24 * (k / 16), (w + 7) / 8, h);
}

// The glyph as draw_glyph leaves it: spare bits cleared, complemented when reversed.
std::vector<uint8_t> drawn(const std::string& glyph, int w, bool reverse = false) {
  std::vector<uint8_t> out = bytes(glyph);
  const int n = (w + 7) / 8;
  const uint8_t mask = w % 8 ? static_cast<uint8_t>(0xFF << (8 - w % 8)) : 0xFF;
  for (size_t i = 0; i < out.size(); ++i) {
    if (reverse) out[i] = static_cast<uint8_t>(~out[i]);
    if (static_cast<int>(i % n) == n - 1) out[i] &= mask;
  }
  return out;
}

// The screen shows the code values of the cursor.
void expect_codes(Memory m, const std::string& sjis, const std::string& jis) {
  EXPECT_TRUE(shows_text(m, sjis, 62, 24, 0)) << "Shift-JIS " << sjis;
  EXPECT_TRUE(shows_text(m, jis, 72, 24, 0)) << "JIS " << jis;
}

TEST(TableScreen, LayoutOfAPageOf100AfterAPageOf192) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  // Up from column 5 of page 1's top row comes back into the page of 100, on index 85.
  TableRun t = run(font,
                   "dump first\n"
                   "shot first\n"
                   "key PgDn\n"
                   "dump page1\n"
                   "key Right Right Right Right Right\n"
                   "key Up\n"
                   "dump back\n"
                   "key Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  FontxView f(font);
  for (const char* name : {"first", "back"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> d = t.r.dump(name);
    ASSERT_EQ(d.size(), 32768u);
    const Memory m = d;
    for (int k = 0; k < 100; ++k) {
      ASSERT_EQ(cell(m, k, 16, 16), drawn(f.glyph(static_cast<uint16_t>(0x8140 + k)), 16))
          << "cell " << k;
    }
    for (int k = 100; k < 112; ++k) {
      EXPECT_TRUE(rect_is(m, 6 + 3 * (k % 16), 48 + 24 * 6, 2, 16, 0x55)) << "filler " << k;
    }
    for (int row = 0; row < 7; ++row) {
      EXPECT_TRUE(shows_text(m, hex_of(0x8140 + 16 * row), 1, 48 + 24 * row, 0));
    }
    // Below row 6, nothing of page 1's twelve rows is left.
    EXPECT_TRUE(rect_is(m, 0, 48 + 24 * 7, 54, 384 - (48 + 24 * 7), 0));
    EXPECT_TRUE(shows_text(m, "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F", 6, 24, 0));
    EXPECT_TRUE(shows_text(m, "Sjis:", 57, 24, 0));
    EXPECT_TRUE(shows_text(m, "JIS:", 68, 24, 0));
    EXPECT_TRUE(shows_text(m, " KD ver 0.27a  FONTX2 bitmap font editor for DCGA  ", 27, 0, 1));
    EXPECT_TRUE(shows_text(m, "  ", 78, 0, 1));
    EXPECT_TRUE(shows_text(m, std::string(27, ' '), 0, 0, 1));
    EXPECT_TRUE(shows_text(m, " Select Mode ", 60, 248, 1));
    // The frame of the enlarged view: 16 columns by 128 rows at (55, 48).
    EXPECT_TRUE(rect_is(m, 55, 45, 16, 2, 0xFF));
    EXPECT_TRUE(rect_is(m, 55, 176, 16, 2, 0xFF));
    EXPECT_TRUE(rect_is(m, 54, 48, 1, 128, 0x06));
    EXPECT_TRUE(rect_is(m, 71, 48, 1, 128, 0xC0));
  }
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("first"), "table-select-mode"), "");
  {
    const std::vector<uint8_t> d = t.r.dump("first");
    expect_codes(d, "8140", "2121");
    // The enlarged view of the first glyph: 8 x 8 cells of set and clear dots.
    const std::string g = f.glyph(0x8140);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const bool set = (static_cast<uint8_t>(g[y * 2 + x / 8]) >> (7 - x % 8)) & 1;
        const std::vector<uint8_t> want =
            set ? std::vector<uint8_t>{0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0}
                : std::vector<uint8_t>{0, 0, 0, 0x10, 0, 0, 0, 0};
        ASSERT_EQ(screen_rect(d, 55 + x, 48 + 8 * y, 1, 8), want) << x << "," << y;
      }
    }
  }
  {
    const std::vector<uint8_t> d = t.r.dump("back");
    expect_codes(d, "8195", "2175");
  }
  {
    const std::vector<uint8_t> d = t.r.dump("page1");
    for (int k = 0; k < 192; ++k) {
      ASSERT_EQ(cell(d, k, 16, 16), drawn(f.glyph(static_cast<uint16_t>(0x8240 + k)), 16))
          << "cell " << k;
    }
    EXPECT_TRUE(shows_text(d, "82F0", 1, 48 + 24 * 11, 0));
  }
  // Each page change read the page, at its position behind the header.
  const auto reads = t.lines("read");
  const std::vector<std::string> page_reads(reads.end() - 3, reads.end());
  EXPECT_EQ(page_reads,
            (std::vector<std::string>{"read FONT.FNT 30 3200", "read FONT.FNT 3230 6144",
                                      "read FONT.FNT 30 3200"}));
  EXPECT_TRUE(t.lines("write").empty());
}

// The glyph of a 16-dot-wide font moved one dot left or right (with wrap-around), or one row
// up or down.
std::string moved16(const std::string& g, int operation) {
  std::string out = g;
  const int rows = static_cast<int>(g.size() / 2);
  for (int y = 0; y < rows; ++y) {
    const int from = operation == 4 ? (y + 1) % rows : operation == 5 ? (y + rows - 1) % rows : y;
    unsigned v = static_cast<uint8_t>(g[from * 2]) << 8 | static_cast<uint8_t>(g[from * 2 + 1]);
    if (operation == 1) v = ((v << 1) | (v >> 15)) & 0xFFFF;
    if (operation == 2) v = ((v >> 1) | (v << 15)) & 0xFFFF;
    out[y * 2] = static_cast<char>(v >> 8);
    out[y * 2 + 1] = static_cast<char>(v & 0xFF);
  }
  return out;
}

TEST(TableScreen, CursorBlinksWithTheTickCount) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "key Right Right Down\n"
                   "ticks 8\nwait\ndump on\n"
                   "ticks 8\nwait\ndump off\n"
                   "key Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  FontxView f(font);
  const int k = 18;
  const std::string g = f.glyph(static_cast<uint16_t>(0x8140 + k));
  EXPECT_EQ(cell(t.r.dump("on"), k, 16, 16), drawn(g, 16, true));
  EXPECT_EQ(cell(t.r.dump("off"), k, 16, 16), drawn(g, 16, false));
  expect_codes(t.r.dump("on"), "8152", "2133");
}

TEST(TableScreen, TypeAheadIsDroppedAfterAPageLoad) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font, "key PgDn Right Right\ndump d\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("d"), "8240", "2321");
}

TEST(TableScreen, ControlLettersActAsCursorKeys) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "key ^D ^D ^X\ndump dx\nkey ^E ^S\ndump es\nkey ^C\ndump c\nkey ^R\ndump r\n"
                   "key S-Home\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("dx"), "8152", "2133");
  expect_codes(t.r.dump("es"), "8141", "2122");
  expect_codes(t.r.dump("c"), "8240", "2321");
  expect_codes(t.r.dump("r"), "8140", "2121");
  // Shift+Home on page 0 reads the page once more.
  const auto reads = t.lines("read");
  const std::vector<std::string> last(reads.end() - 4, reads.end());
  EXPECT_EQ(last, (std::vector<std::string>{"read FONT.FNT 30 3200", "read FONT.FNT 3230 6144",
                                            "read FONT.FNT 30 3200", "read FONT.FNT 30 3200"}));
}

// A block of 5982 codes in 24 x 24 dots: 32 pages, the last ones far beyond 64 KiB.
TEST(TableScreen, PagePositionsBeyondSixteenBits) {
  const std::string font = fontx2_double("BIG24   ", 24, 24, {{0x889F, 0x9FFC}});
  TableRun t = run(font, "key S-End\ndump end\nkey PgUp\nkey S-Home\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const auto reads = t.lines("read");
  const std::vector<std::string> last(reads.end() - 3, reads.end());
  EXPECT_EQ(
      last,
      (std::vector<std::string>{
          "read FONT.FNT " + std::to_string(22 + 31 * 192 * 72) + " " + std::to_string(30 * 72),
          "read FONT.FNT " + std::to_string(22 + 30 * 192 * 72) + " " + std::to_string(192 * 72),
          "read FONT.FNT 22 " + std::to_string(192 * 72)}));
  FontxView f(font);
  const std::vector<uint8_t> end = t.r.dump("end");
  expect_codes(end, "9FFC", "5E7E");
  for (int k = 0; k < 30; ++k) {
    ASSERT_EQ(cell(end, k, 24, 24), drawn(f.glyph(static_cast<uint16_t>(0x9FDF + k)), 24)) << k;
  }
}

// A code whose low byte is 7Fh has no JIS code.
TEST(TableScreen, JisFieldShowsDashesForLowByte7F) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, {{0x8170, 0x8180}});
  TableRun t = run(font, "key End\nkey Left\ndump d\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("d"), "817F", "----");
}

// Ctrl-Q and an arrow moves every glyph of the page by one dot and writes the page back in
// place, without a question; the prompt shows while the second key is awaited.
TEST(TableScroll, MovesEveryGlyphOfThePageAndWritesItInPlace) {
  struct Case {
    const char* key;
    int operation;
  };
  for (Case c : {Case{"Left", 1}, Case{"Right", 2}, Case{"Up", 4}, Case{"Down", 5}}) {
    SCOPED_TRACE(c.key);
    const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
    TableRun t = run(font, std::string("key PgDn\nkey ^Q\ndump prompt\nkey ") + c.key +
                               "\ndump scrolled\nkey Esc\nkey y\n");
    ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
    FontxView before(font), after(t.after());
    ASSERT_EQ(t.after().size(), font.size());
    for (uint16_t code : before.codes()) {
      const bool on_page = code >= 0x8240 && code <= 0x82FF;
      ASSERT_EQ(after.glyph(code),
                on_page ? moved16(before.glyph(code), c.operation) : before.glyph(code))
          << std::hex << code;
    }
    EXPECT_EQ(t.after().substr(0, kHeader3), font.substr(0, kHeader3));
    EXPECT_EQ(t.lines("write"), std::vector<std::string>{"write FONT.FNT 3230 6144"});
    EXPECT_TRUE(shows_text(t.r.dump("prompt"), "[2stroke key]", 0, 0, 1));
    const std::vector<uint8_t> d = t.r.dump("scrolled");
    EXPECT_TRUE(shows_text(d, std::string(13, ' '), 0, 0, 1));
    for (int k = 0; k < 192; k += 37) {
      EXPECT_EQ(cell(d, k, 16, 16), drawn(after.glyph(static_cast<uint16_t>(0x8240 + k)), 16));
    }
  }
}

TEST(TableScroll, RefusedWriteEndsTheProgram) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font, "key ^Q Left\n", {"--fail", "70"});
  EXPECT_EQ(t.r.exit_code, host::kExitRunFailure) << t.r.err;
  EXPECT_NE(t.r.err.find("書き込みができません."), std::string::npos) << t.r.err;
  EXPECT_EQ(t.after(), font);
}

// A truncated file: the page's missing glyphs read as 0, and the write stops at the end of
// the file.
TEST(TableScroll, TruncatedFileKeepsItsLength) {
  const std::string full = fontx2_double("TESTFONT", 16, 16, kThreePages);
  const std::string font = full.substr(0, kHeader3 + 32 * 150 + 7);
  TableRun t = run(font,
                   "key PgDn\nkey ^Q Up\nkey PgDn\nkey ^Q Left\nkey S-Home\n"
                   "key ^Q Down\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  const std::string after = t.after();
  ASSERT_EQ(after.size(), font.size());
  // Page 0 lies wholly in the file: scrolled down.
  FontxView b(full), a(after + std::string(full.size() - after.size(), '\0'));
  EXPECT_EQ(a.glyph(0x8140), moved16(b.glyph(0x8140), 5));
  // Page 1's glyphs up to the end were moved up: glyph 0 wholly inside the file.
  EXPECT_EQ(a.glyph(0x8240), moved16(b.glyph(0x8240), 4));
  for (const auto& w : t.lines("write")) {
    std::istringstream in(w.substr(w.find(' ', 6)));
    size_t offset = 0, length = 0;
    in >> offset >> length;
    EXPECT_LE(offset + length, font.size()) << w;
  }
}

TEST(TableTwoStroke, SecondKeysMoveTheCursor) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  // E: first of the page; X: last of the page; r: first of the font; C: last of the font.
  TableRun t = run(font,
                   "key PgDn Right\nkey ^Q X\ndump x\nkey ^Q e\ndump e\n"
                   "key ^Q c\ndump c\nkey ^Q ^R\ndump r\nkey ^Q Z\ndump z\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("x"), "82FF", "2481");
  expect_codes(t.r.dump("e"), "8240", "2321");
  expect_codes(t.r.dump("c"), "8342", "2523");
  expect_codes(t.r.dump("r"), "8140", "2121");
  EXPECT_EQ(rect_diff(t.r.dump("r"), t.r.dump("z"), 0, 0, 80, 400), "");
  EXPECT_TRUE(t.lines("write").empty());
}

TEST(TableQuestions, EscAsksWithNoPreselectedAndEnterStays) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "dump table\nkey Esc\ndump asked\nshot asked\nkey Enter\ndump stayed\nkey q\n"
                   "key y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("asked"), "table-quit-question"), "");
  const std::vector<uint8_t> asked = t.r.dump("asked");
  EXPECT_TRUE(shows_text(asked, kQuit, 56, 280, 0));
  EXPECT_TRUE(shows_text(asked, kNo, 68, 336, 1));
  // Answered no: the mode banner is back as it was.
  EXPECT_EQ(rect_diff(t.r.dump("table"), t.r.dump("stayed"), 0, 0, 80, 400), "");
  EXPECT_NE(t.r.trace.find("exit 0"), std::string::npos);
  EXPECT_TRUE(t.lines("write").empty());
}

TEST(TableInfo, TabShowsThePanelAndTheTableComesBack) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t =
      run(font, "dump table\nkey Tab\ndump info\nshot info\nkey F9\ndump back\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("info"), "table-info"), "");
  EXPECT_TRUE(shows_text(t.r.dump("info"), "File name:FONT.FNT", 19, 144, 0));
  EXPECT_TRUE(shows_text(t.r.dump("info"), "Name  : TESTFONT", 22, 260, 0));
  EXPECT_EQ(rect_diff(t.r.dump("table"), t.r.dump("back"), 0, 0, 80, 400), "");
}

// The jump screen left with Esc and the code map left with Esc: the table draws its page
// again without reading it.
TEST(TableDialogs, CancelledJumpAndCodeMapRedrawWithoutReading) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "dump table\nkey F3\nkey Esc\ndump jump\nkey ^Q G\nkey Esc\n"
                   "key ^Q ^P\nkey Esc\ndump map\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(rect_diff(t.r.dump("table"), t.r.dump("jump"), 0, 0, 80, 400), "");
  EXPECT_EQ(rect_diff(t.r.dump("table"), t.r.dump("map"), 0, 0, 80, 400), "");
  const auto reads = t.lines("read");
  EXPECT_EQ(std::count(reads.begin(), reads.end(), "read FONT.FNT 30 3200"), 1) << t.r.trace;
  EXPECT_EQ(reads.back(), "read FONT.FNT 30 3200");
}

TEST(TableJump, JumpLoadsTheTargetPage) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font, "key F3\ntext 8341\nkey Enter\ndump d\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("d"), "8341", "2522");
  EXPECT_EQ(t.lines("read").back(), "read FONT.FNT " + std::to_string(kHeader3 + 292 * 32) + " 96");
}

TEST(TableSingleByte, LabelsCodesAndDoubleByteOnlyCommands) {
  const std::string font = fontx2_single("ANK16   ", 8, 16);
  TableRun t = run(font,
                   "dump p0\nshot p0\nkey F3\nkey ^Q ^P\ndump same\nkey End\ndump end\n"
                   "key PgDn\ndump p1\nkey ^Q r\ndump first\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  FontxView f(font);
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("p0"), "table-single-byte"), "");
  const std::vector<uint8_t> p0 = t.r.dump("p0"), p1 = t.r.dump("p1");
  for (int row = 0; row < 8; ++row) {
    EXPECT_TRUE(shows_text(p0, hex_of(16 * row), 1, 48 + 24 * row, 0));
    EXPECT_TRUE(shows_text(p1, hex_of(128 + 16 * row), 1, 48 + 24 * row, 0));
  }
  for (int k = 0; k < 128; ++k) {
    ASSERT_EQ(cell(p0, k, 8, 16), drawn(f.glyph(static_cast<uint16_t>(k)), 8)) << k;
    ASSERT_EQ(cell(p1, k, 8, 16), drawn(f.glyph(static_cast<uint16_t>(128 + k)), 8)) << k;
  }
  EXPECT_TRUE(rect_is(p0, 0, 48 + 24 * 8, 54, 384 - (48 + 24 * 8), 0));
  EXPECT_TRUE(shows_text(p0, "  Ascii Code:", 57, 24, 0));
  EXPECT_TRUE(shows_text(p0, "00", 70, 24, 0));
  EXPECT_TRUE(shows_text(t.r.dump("end"), "7F", 70, 24, 0));
  EXPECT_TRUE(shows_text(p1, "80", 70, 24, 0));
  EXPECT_EQ(rect_diff(p0, t.r.dump("same"), 0, 0, 80, 400), "");
  EXPECT_EQ(rect_diff(p0, t.r.dump("first"), 0, 0, 80, 400), "");
  EXPECT_EQ(t.lines("read").back(), "read FONT.FNT 17 2048");
}

TEST(TableReadOnly, EnterAndF2DoNothing) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t =
      run(font,
          "dump table\nshot table\nkey Enter\ndump enter\nkey F2\nkey ^Q N\ndump f2\nkey Esc\n"
          "key y\n",
          {}, true);
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("table"), "table-read-only"), "");
  const std::vector<uint8_t> table = t.r.dump("table");
  EXPECT_TRUE(shows_text(table, " Readonly Mode ", 59, 248, 1));
  EXPECT_EQ(rect_diff(table, t.r.dump("enter"), 0, 0, 80, 400), "");
  EXPECT_EQ(rect_diff(table, t.r.dump("f2"), 0, 0, 80, 400), "");
  EXPECT_EQ(t.after(), font);
  EXPECT_TRUE(t.lines("write").empty());
}

TEST(TableReadOnly, PageScrollStillWritesAndARefusalEndsTheProgram) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font, "key ^Q Left\n", {"--fail", "70"}, true);
  EXPECT_EQ(t.r.exit_code, host::kExitRunFailure) << t.r.err;
  EXPECT_EQ(t.lines("write"), std::vector<std::string>{"write FONT.FNT 30 3200"});
  EXPECT_NE(t.r.err.find("書き込みができません."), std::string::npos) << t.r.err;
  EXPECT_EQ(t.after(), font);
}

TEST(TableHeaderless, NoRenameAndPagesAtOffsetZero) {
  const std::string font = headerless(16);
  TableRun t = run(font, "dump table\nkey F2\ndump f2\nkey PgDn\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(rect_diff(t.r.dump("table"), t.r.dump("f2"), 0, 0, 80, 400), "");
  const auto reads = t.lines("read");
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], "read FONT.FNT 0 2048");
  EXPECT_EQ(reads.back(), "read FONT.FNT 2048 2048");
}

// A font without blocks has no page to show: the table still runs, Enter picks nothing
// (an empty pick would end the program unasked), and a scroll writes nothing at all, as a
// write of no bytes would cut the file at that point.
TEST(TableBadInput, FontWithoutCodes) {
  const std::string font = fontx2_double("EMPTY   ", 16, 16, {}) + std::string(64, '\x5A');
  TableRun t = run(font, "key Enter\nkey ^Q Left\nkey ^Q Up\ndump d\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_TRUE(t.lines("write").empty());
  EXPECT_EQ(t.after(), font);
  EXPECT_TRUE(shows_text(t.r.dump("d"), " Select Mode ", 60, 248, 1));
  EXPECT_TRUE(rect_is(t.r.dump("d"), 0, 48, 54, 336, 0));
}

// Fonts of unusual shapes browse through every key without a crash and without a write.
TEST(TableBadInput, BrowsesOddFontsWithoutWriting) {
  CodeBlocks many;
  for (int k = 0; k < 255; ++k) {
    const uint16_t first = static_cast<uint16_t>(0x8840 + 4 * k);
    many.push_back({first, static_cast<uint16_t>(first + k % 3)});
  }
  const std::string three = fontx2_double("TESTFONT", 16, 16, kThreePages);
  struct Font {
    const char* name;
    std::string bytes;
  };
  const std::vector<Font> fonts = {
      {"one page", fontx2_double("ONEPAGE ", 16, 16, {{0x8140, 0x8144}})},
      {"pages of one code",
       fontx2_double("ONES    ", 16, 16, {{0x8140, 0x8140}, {0x8141, 0x8141}, {0x8150, 0x8150}})},
      {"255 blocks", fontx2_double("MANY    ", 16, 16, many)},
      {"headerless", headerless(16)},
      {"truncated", three.substr(0, kHeader3 + 32 * 150 + 5)},
      {"header only", three.substr(0, kHeader3)},
      {"no blocks", fontx2_double("EMPTY   ", 16, 16, {})},
      {"24 x 24", fontx2_double("BIG     ", 24, 24, {{0x8140, 0x81FC}})},
      {"12 x 12", fontx2_single("SMALL   ", 12, 12)},
      {"1 x 1", fontx2_single("TINY    ", 1, 1)},
  };
  const std::string script =
      "key Down\nkey Down\nkey Up\nkey Left\nkey Right\nkey PgDn\nkey PgUp\nkey End\n"
      "key Home\nkey S-End\nkey S-Down\nkey S-Up\nkey S-Right\nkey S-Left\nkey S-Home\n"
      "key ^X\nkey ^E\nkey ^C\nkey ^R\nkey ^D\nkey ^S\nkey ^Q X\nkey ^Q C\nkey ^Q E\n"
      "key Tab\nkey Space\nkey Enter\ndump last\n";
  for (const Font& f : fonts) {
    SCOPED_TRACE(f.name);
    TableRun t = run(f.bytes, script, {}, true);
    EXPECT_EQ(t.r.exit_code, 3) << t.r.err;  // the script ran out while the table waited
    EXPECT_EQ(t.r.dump("last").size(), 32768u);
    EXPECT_TRUE(t.lines("write").empty());
    EXPECT_EQ(t.after(), f.bytes);
  }
}

using kdj::operator""_sjis;

const std::string kSaveHere = u8"この位置にSaveします."_sjis;
const std::string kStopSave = u8"Save処理を中止します."_sjis;
const std::string kStopView = u8"View処理を中止します."_sjis;
const std::string kCombine = u8"  文字合成します."_sjis;
const std::string kYes = u8" は い "_sjis;

// The enlarged view of a 16 x 16 pattern: the 8 x 8 cell of every dot, set or clear.
bool magnified(Memory m, const std::string& g) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool set = (static_cast<uint8_t>(g[y * 2 + x / 8]) >> (7 - x % 8)) & 1;
      const std::vector<uint8_t> want =
          set ? std::vector<uint8_t>{0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0}
              : std::vector<uint8_t>{0, 0, 0, 0x10, 0, 0, 0, 0};
      if (screen_rect(m, 55 + x, 48 + 8 * y, 1, 8) != want) return false;
    }
  }
  return true;
}

std::string or_of(std::string a, const std::string& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] = static_cast<char>(a[i] | b[i]);
  return a;
}

// The modes the dot editor borrows the table for, entered by their key with the cursor moved
// to 8141h: each on its reference screen with the pattern it previews in the enlarged view;
// Esc asks with yes preselected, or (no question) goes back to the editor at once.
struct ModeCase {
  const char* name;
  const char* key;
  const char* screen;  // the reference screen
  std::string (*preview)(const FontxView& font);
  const std::string* esc_asks;  // nullptr: no question
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class TableModes : public testing::TestWithParam<ModeCase> {};

TEST_P(TableModes, ShowTheirScreenAndPreviewAndEscAsksAsTheModeSays) {
  const ModeCase& c = GetParam();
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t =
      run(font, "key Enter\nkey Esc\nkey " + std::string(c.key) +
                    "\nkey Right\ndump mode\nshot mode\nkey Esc\ndump esc\n" +
                    (c.esc_asks ? "key Enter\n" : "") + "key Esc\nkey Q\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("mode"), c.screen), "");
  EXPECT_TRUE(magnified(t.r.dump("mode"), c.preview(FontxView(font))));
  const std::vector<uint8_t> esc = t.r.dump("esc");
  if (c.esc_asks) {
    EXPECT_TRUE(shows_text(esc, *c.esc_asks, 56, 280, 0));
    EXPECT_TRUE(shows_text(esc, kYes, 59, 336, 1));
  } else {
    // The editor's screen: the mode's frame gone, and no dialog.
    EXPECT_NE(rect_diff(t.r.dump("mode"), esc, 54, 248, 26, 140), "");
    EXPECT_FALSE(shows_text(esc, kYes, 59, 336, 1));
    EXPECT_FALSE(shows_text(esc, kYes, 59, 336, 0));
  }
  EXPECT_TRUE(t.lines("write").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TableModes,
    testing::Values(
        // The edited pattern (8140h's), not the glyph under the cursor.
        ModeCase{"Save", "S", "table-save-mode", [](const FontxView& f) { return f.glyph(0x8140); },
                 &kStopSave},
        // The glyph under the cursor with the edited pattern laid over it.
        ModeCase{"Impose", "I", "table-impose-mode",
                 [](const FontxView& f) { return or_of(f.glyph(0x8141), f.glyph(0x8140)); },
                 nullptr},
        // The plain glyph under the cursor.
        ModeCase{"View", "V", "table-view-mode", [](const FontxView& f) { return f.glyph(0x8141); },
                 &kStopView}),
    [](const auto& c) { return std::string(c.param.name); });

// Save mode: no code values; on Enter the edited pattern in the cell and a question with yes
// preselected; no answers stay, and yes writes the slot.
TEST(TableSaveMode, AsksAndWritesTheSlot) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "key Enter\nkey Esc\nkey S\nkey Right\ndump save\n"
                   "key Enter\ndump asked\nshot asked\nkey n\ndump stayed\n"
                   "key Esc\ndump stop\nkey Enter\n"
                   "key Esc\nkey S\nkey Right\nkey Enter\nkey y\n"
                   "key Esc\nkey Q\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  FontxView f(font), after(t.after());
  const std::string g0 = f.glyph(0x8140);
  EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("asked"), "table-save-question"), "");
  const std::vector<uint8_t> save = t.r.dump("save");
  EXPECT_TRUE(rect_is(save, 75, 24, 5, 16, 0)) << "no code values";
  const std::vector<uint8_t> asked = t.r.dump("asked");
  EXPECT_EQ(cell(asked, 1, 16, 16), drawn(g0, 16, true));
  EXPECT_TRUE(shows_text(asked, kSaveHere, 56, 280, 0));
  EXPECT_TRUE(shows_text(asked, kYes, 59, 336, 1));
  EXPECT_EQ(rect_diff(save, t.r.dump("stayed"), 54, 248, 26, 140), "");
  EXPECT_TRUE(shows_text(t.r.dump("stop"), kStopSave, 56, 280, 0));
  EXPECT_TRUE(shows_text(t.r.dump("stop"), kYes, 59, 336, 1));
  // The second visit saved glyph 8140h's pattern into the slot of 8141h, and only there.
  for (uint16_t code : f.codes()) {
    ASSERT_EQ(after.glyph(code), code == 0x8141 ? g0 : f.glyph(code)) << std::hex << code;
  }
  EXPECT_EQ(t.lines("write"), std::vector<std::string>{"write FONT.FNT 30 3200"});
}

// Impose mode: the codes of the glyph under the cursor; Enter asks with yes preselected, and
// no writes nothing.
TEST(TableImposeMode, AsksBeforeCombining) {
  const std::string font = fontx2_double("TESTFONT", 16, 16, kThreePages);
  TableRun t = run(font,
                   "key Enter\nkey Esc\nkey I\nkey Right\ndump imp\nkey Enter\ndump asked\n"
                   "key n\nkey Esc\nkey Esc\nkey Q\nkey Esc\nkey y\n");
  ASSERT_EQ(t.r.exit_code, 0) << t.r.err;
  expect_codes(t.r.dump("imp"), "8141", "2122");
  EXPECT_TRUE(shows_text(t.r.dump("asked"), kCombine, 56, 280, 0));
  EXPECT_TRUE(shows_text(t.r.dump("asked"), kYes, 59, 336, 1));
  EXPECT_TRUE(t.lines("write").empty());
}

// Fonts whose count byte wrapped past 255: every block is shown, the information screen and
// the code map work, and nothing is written to the font.
struct WrappedFont {
  const char* name;
  std::string bytes;
  size_t blocks;  // the true count, which the length fits
  bool too_many_runs;
  const char* rebuilt_screen;  // the reference screen after Shift+Enter in the code map
  // The real files hold Unicode code points: read as Shift-JIS here, where their count is what
  // is looked at (tests/unicode has them read as they are).
  const char* options = "";
};

std::vector<WrappedFont> wrapped_fonts() {
  CodeBlocks spaced = {{0x8140, 0x81FC}};
  for (uint16_t i = 0; i < 255; ++i)
    spaced.push_back(
        {static_cast<uint16_t>(0x8240 + 2 * i), static_cast<uint16_t>(0x8240 + 2 * i)});
  spaced.push_back({0x889F, 0x88FC});
  const fs::path fixtures = fs::path(KDJ_SOURCE_DIR) / "tests" / "fixtures";
  return {{"font12x13ja.fnt", read_file(fixtures / "font12x13ja.fnt"), 4203, true,
           "wrapped-12x13-rebuild", " /SJIS"},
          {"font9x15.fnt", read_file(fixtures / "font9x15.fnt"), 513, false, "wrapped-9x15-rebuild",
           " /SJIS"},
          {"257 blocks, byte 1", fontx2_double("WRAPPED", 16, 16, spaced), 257, true,
           "wrapped-257-rebuild"}};
}

// The glyphs of a page: `count` glyphs from glyph `index` of the file's glyph data.
void expect_page(Memory m, const FontxView& f, size_t index, int count) {
  for (int k = 0; k < count; ++k) {
    const std::string g =
        f.data.substr(f.header_length + f.bytes_per_glyph * (index + k), f.bytes_per_glyph);
    ASSERT_EQ(cell(m, k, f.width, f.height), drawn(g, f.width)) << "glyph " << index + k;
  }
}

TEST(TableWrappedCount, ShowsEveryBlockReadOnlyAndNeverWritesTheFont) {
  for (const WrappedFont& w : wrapped_fonts()) {
    SCOPED_TRACE(w.name);
    ASSERT_FALSE(w.bytes.empty());
    const FontxView f(w.bytes, w.blocks);
    ASSERT_EQ(f.header_length + f.bytes_per_glyph * f.codes().size(), w.bytes.size());
    const auto [first, last] = f.blocks.front();
    const auto [last_first, last_last] = f.blocks.back();
    const uint16_t last_page =
        static_cast<uint16_t>(last_first + (last_last - last_first) / 192 * 192);
    std::string script =
        "dump first\nkey S-End\ndump last\nkey Tab\ndump info\nkey Space\n"
        "key Enter\nkey F2\nkey ^Q ^P\nkey Space Left Space\nkey S-Enter\nwait\ndump rebuilt\n"
        "shot rebuilt\n";
    if (w.too_many_runs) script += "key x\n";
    TableRun t = run(w.bytes, script + "key ^Q Left\n", {}, false, w.options);
    EXPECT_EQ(t.r.exit_code, host::kExitRunFailure) << t.r.err;

    expect_page(t.r.dump("first"), f, 0, std::min(last - first + 1, 192));
    const std::vector<uint8_t> end = t.r.dump("last");
    const int last_size = last_last - last_page + 1;
    expect_page(end, f, f.codes().size() - last_size, last_size);
    EXPECT_TRUE(shows_text(end, hex_of(last_page), 1, 48, 0));
    EXPECT_TRUE(shows_text(end, " Readonly Mode ", 59, 248, 1));

    const std::vector<uint8_t> info = t.r.dump("info");
    EXPECT_TRUE(shows_text(info, "Type  : sjis", 22, 198, 0));
    EXPECT_TRUE(shows_text(info, "Width : " + std::to_string(f.width), 22, 214, 0));
    EXPECT_TRUE(shows_text(info, "Height: " + std::to_string(f.height), 22, 230, 0));
    EXPECT_TRUE(shows_text(info, "Name  : " + f.name, 22, 262, 0));

    const std::vector<uint8_t> rebuilt = t.r.dump("rebuilt");
    // コード区間が255を超えます.
    const std::string notice =
        "\x83R\x81[\x83h\x8B\xE6\x8A\xD4\x82\xAA"
        "255\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB7.";
    EXPECT_EQ(shows_text(rebuilt, notice, 17, 224, 0), w.too_many_runs);
    EXPECT_EQ(screen_mismatch(t.r.pbm_pixels("rebuilt"), w.rebuilt_screen), "");
    const std::string made = read_file(t.r.dir / "FONT.NEW");
    EXPECT_EQ(made.empty(), w.too_many_runs);
    if (!made.empty()) {
      // Every code once, with the glyph of its first block in the font.
      const FontxView rebuilt_font(made);
      ASSERT_TRUE(rebuilt_font.valid);
      EXPECT_EQ(
          rebuilt_font.header_length + rebuilt_font.bytes_per_glyph * rebuilt_font.codes().size(),
          made.size());
      std::vector<uint16_t> codes = f.codes();
      std::sort(codes.begin(), codes.end());
      codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
      EXPECT_EQ(rebuilt_font.codes(), codes);
      for (uint16_t c : codes) ASSERT_EQ(rebuilt_font.glyph(c), f.glyph(c)) << hex_of(c);
    }

    // Enter and F2 did nothing; the page scroll's write was refused and ended the program.
    std::vector<std::string> writes;
    for (const auto& l : t.lines("write"))
      if (l.rfind("write FONT.FNT ", 0) == 0) writes.push_back(l);
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_NE(t.r.err.find("書き込みができません."), std::string::npos) << t.r.err;
    EXPECT_EQ(t.after(), w.bytes);
  }
}

// 257 blocks whose count byte says 1, block 1 reversed: 8150h-8141h holding no glyph (block 2,
// 8151h-8152h, holds two, so the length still fits 257 blocks), or 8142h-8141h holding its two
// codes the other way round (only so does the length fit). Either way the count wrapped: the
// font is shown read-only, block 1 or 2 on page 1 with the file's glyphs 1 and 2, and the dot
// editor's save never writes a glyph into the block table.
TEST(TableWrappedCount, AReversedExtraBlockStillOpensReadOnly) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "reversed, holding its codes" : "reversed, empty");
    CodeBlocks blocks;
    for (uint16_t i = 0; i < 257; ++i)
      blocks.push_back({static_cast<uint16_t>(0x8240 + i), static_cast<uint16_t>(0x8240 + i)});
    blocks[1] = held ? std::pair<uint16_t, uint16_t>{0x8141, 0x8142}
                     : std::pair<uint16_t, uint16_t>{0x8150, 0x8141};
    if (!held) blocks[2] = {0x8151, 0x8152};
    std::string font = fontx2_double("REVERSED", 16, 16, blocks);
    if (held) {
      std::swap(font[22], font[24]);
      std::swap(font[23], font[25]);
    }
    TableRun t = run(font,
                     "key PgDn\ndump page1\nkey Enter\nkey Space\nkey Esc\nkey C\nkey y\n"
                     "key Esc\nkey y\n");
    EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
    const std::vector<uint8_t> page = t.r.dump("page1");
    EXPECT_TRUE(shows_text(page, " Readonly Mode ", 59, 248, 1));
    EXPECT_TRUE(shows_text(page, held ? "8141" : "8151", 1, 48, 0));
    const size_t glyphs_at = 18 + 4 * 257;
    for (int k = 0; k < 2; ++k)
      EXPECT_EQ(cell(page, k, 16, 16), drawn(font.substr(glyphs_at + 32 * (1 + k), 32), 16))
          << "cell " << k;
    EXPECT_EQ(t.lines("open").back(), "open FONT.FNT ro");
    EXPECT_TRUE(t.lines("write").empty());
    EXPECT_EQ(t.after(), font);
  }
}

}  // namespace
}  // namespace kdjtest
