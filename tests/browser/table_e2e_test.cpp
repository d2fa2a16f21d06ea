// The character table driven through kdj-replay: the screen bytes of the table, the page
// reads and the page scroll's writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "browser/character_table.h"
#include "browser/code_convert.h"
#include "dialogs/test_rig.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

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
             bool read_only = false) {
  TableRun out{font, {}};
  fs::path dir = temp_dir();
  write_file(dir / "FONT.FNT", font);
  if (read_only)
    fs::permissions(dir / "FONT.FNT", fs::perms::owner_write, fs::perm_options::remove);
  out.r = run_replay(script, "FONT.FNT", opts, dir);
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
                   "key PgDn\n"
                   "dump page1\n"
                   "key Right Right Right Right Right\n"
                   "key Up\n"
                   "dump back\n"
                   "key Esc y\n");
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
    EXPECT_TRUE(shows_text(m, kdj::kTitleBanner, 27, 0, 1));
    EXPECT_TRUE(shows_text(m, "  ", 78, 0, 1));
    EXPECT_TRUE(shows_text(m, std::string(27, ' '), 0, 0, 1));
    EXPECT_TRUE(shows_text(m, " Select Mode ", 60, 248, 1));
    // The frame of the enlarged view: 16 columns by 128 rows at (55, 48).
    EXPECT_TRUE(rect_is(m, 55, 45, 16, 2, 0xFF));
    EXPECT_TRUE(rect_is(m, 55, 176, 16, 2, 0xFF));
    EXPECT_TRUE(rect_is(m, 54, 48, 1, 128, 0x06));
    EXPECT_TRUE(rect_is(m, 71, 48, 1, 128, 0xC0));
  }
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
    expect_codes(d, "8195", hex_of(kdj::sjis_to_jis(0x8195)));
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

}  // namespace
}  // namespace kdjtest
