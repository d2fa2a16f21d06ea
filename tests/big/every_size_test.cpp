// Every size from 1 to 64 dots each way, the program run in-process on a font held in memory:
// the first table page and the dot editor, part by part, against the rule drawn on paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "big_support.h"
#include "pc/host_files.h"
#include "run/run.h"
#include "screen/keys.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

// The rule, apart from the program: up to 24 dots the classic table and magnifiers; above,
// cells of the glyph's byte columns (at least 3) by its height rounded up to 4 (at least 24)
// in columns 6-53 and rows 48-383, and magnifiers that fit 24 columns by 192 rows.
BigSize expected(int w, int h) {
  BigSize s{};
  s.w = w;
  s.h = h;
  if (w <= 24 && h <= 24) {
    s.columns = 16, s.rows = 12, s.column_pitch = 3, s.row_pitch = 24;
  } else {
    s.column_pitch = std::max(3, (w + 7) / 8);
    s.row_pitch = std::max(24, (h + 3) / 4 * 4);
    s.columns = 48 / s.column_pitch;
    s.rows = 336 / s.row_pitch;
  }
  s.cell = std::clamp(std::min(192 / w, 192 / h), 3, 8);
  s.span = (s.cell * w + 7) / 8;
  s.depth = (s.cell * h + 3) / 4 * 4;
  s.preview = 11 + s.span;
  s.reference_preview = std::max(42, s.preview + s.stride() + 1);
  s.reference = std::max(47, s.reference_preview + s.stride() + 2);
  s.caption = s.reference + s.span / 3 - 2;
  return s;
}

TEST(EverySize, TheRuleGivesTheSizesWorkedOutByHand) {
  for (const BigSize& s : kBigSizes) {
    SCOPED_TRACE(s.name());
    const BigSize e = expected(s.w, s.h);
    EXPECT_EQ(std::vector<int>({e.columns, e.rows, e.column_pitch, e.row_pitch, e.cell, e.span,
                                e.depth, e.preview, e.reference_preview, e.reference, e.caption}),
              std::vector<int>({s.columns, s.rows, s.column_pitch, s.row_pitch, s.cell, s.span,
                                s.depth, s.preview, s.reference_preview, s.reference, s.caption}));
  }
}

const CodeBlocks kBlock = {{0x8140, 0x81FC}};  // 189 codes

struct Screens {
  std::vector<uint8_t> table, editor, viewed;
};

// The program on FONT.FNT with /BIG: the screen at the table's first key read; Enter, the
// editor's first screen; then View of the next character (Esc V, Right, Enter), the editor
// again with that glyph in the reference pane.
Screens run_in_process(const std::string& font) {
  auto files = std::make_shared<pc::MemoryFiles>();
  files->put("FONT.FNT", font);
  pc::PcConfig config = screen_config();
  config.dos.files = files;
  pc::Pc machine(config);
  Screens s;
  const std::vector<std::string> keys = {"\r", "\x1b", "v", kdj::key::right, "\r"};
  size_t reads = 0;
  machine.keyboard.on_empty = [&](bool) {
    const std::vector<uint8_t> screen(machine.video.memory.begin(), machine.video.memory.end());
    if (reads == 0) s.table = screen;
    if (reads == 1) s.editor = screen;
    if (reads == keys.size()) s.viewed = screen;
    if (reads >= keys.size()) throw pc::PowerOff{};
    machine.keyboard.push(keys[reads++]);
  };
  try {
    kdj::run_program(machine, "FONT.FNT /BIG");
  } catch (const pc::PowerOff&) {
  }
  machine.dos.close_all();
  return s;
}

std::vector<uint8_t> drawn(const std::string& glyph, int w) {
  std::vector<uint8_t> out(glyph.begin(), glyph.end());
  const int n = (w + 7) / 8;
  for (size_t i = n - 1; i < out.size(); i += n)
    if (w % 8) out[i] &= static_cast<uint8_t>(0xFF << (8 - w % 8));
  return out;
}

void check_size(int w, int h) {
  SCOPED_TRACE(testing::Message() << w << " x " << h);
  const BigSize s = expected(w, h);
  const std::string font = fontx2_double("EVERY", w, h, kBlock);
  const FontxView f(font);
  const Screens shown = run_in_process(font);
  ASSERT_EQ(shown.table.size(), pc::kVideoMemorySize);
  ASSERT_EQ(shown.editor.size(), pc::kVideoMemorySize);
  ASSERT_EQ(shown.viewed.size(), pc::kVideoMemorySize);
  const Memory table = shown.table, editor = shown.editor, viewed = shown.viewed;

  // The table: the cells fit left of the enlarged view and above the bottom, and hold the
  // page's glyphs at their real size.
  ASSERT_LE(6 + s.column_pitch * s.columns, 54);
  ASSERT_LE(48 + s.row_pitch * s.rows, 384);
  const int count = std::min(189, s.capacity());
  for (int k = 0; k < count; ++k) {
    const int column = 6 + s.column_pitch * (k % s.columns);
    const int row = 48 + s.row_pitch * (k / s.columns);
    ASSERT_EQ(screen_rect(table, column, row, s.stride(), h),
              drawn(f.glyph(static_cast<uint16_t>(0x8140 + k)), w))
        << "cell " << k;
  }
  for (int r = 0; r * s.columns < count; ++r) {
    ASSERT_TRUE(shows_text(table, hex4(0x8140 + s.columns * r), 1, 48 + s.row_pitch * r, 0))
        << "row " << r;
  }
  // The enlarged view and its frame stay above the mode banner (row 248) and on the screen.
  ASSERT_LE(55 + s.span, 79);
  ASSERT_LE(48 + s.depth + 8, 248);
  const Glyph first(w, h, f.glyph(0x8140));
  EXPECT_EQ(magnifier_diff(table, 55, 48, first, s.cell, s.span), "");
  EXPECT_EQ(frame_diff(table, 55, 48, 55 + s.span, 48 + s.depth), "");
  EXPECT_TRUE(shows_text(table, " Select Mode ", 60, 248, 1));
  EXPECT_TRUE(shows_text(table, "8140", 62, 24, 0));

  // The editor: the panes side by side, each preview a free column apart from the panes.
  ASSERT_LE(s.preview + s.stride(), s.reference_preview - 1);
  ASSERT_LE(s.reference_preview + s.stride(), s.reference - 2);
  ASSERT_LE(s.reference + s.span, 79);
  ASSERT_LE(64 + s.depth + 8, 272);  // above the menus' rows
  EXPECT_EQ(magnifier_diff(editor, 10, 64, first, s.cell, s.span, 0, 0), "");
  EXPECT_EQ(frame_diff(editor, 10, 64, 10 + s.span, 64 + s.depth), "");
  EXPECT_EQ(screen_rect(editor, s.preview, 64, s.stride(), h), drawn(first.bytes, w));
  EXPECT_EQ(magnifier_diff(editor, s.reference, 64, Glyph(w, h), s.cell, s.span), "");
  EXPECT_EQ(frame_diff(editor, s.reference, 64, s.reference + s.span, 64 + s.depth), "");
  EXPECT_TRUE(rect_is(editor, s.reference_preview, 64, s.stride(), h, 0));
  EXPECT_TRUE(shows_text(editor, kdjtest::sjis("参照画面"), s.caption, 40, 0));
  EXPECT_TRUE(shows_text(editor, "Sjis:8140", 10, 40, 0));
  // With the next glyph viewed: both reference views show it.
  const Glyph second(w, h, f.glyph(0x8141));
  EXPECT_EQ(magnifier_diff(viewed, s.reference, 64, second, s.cell, s.span), "");
  EXPECT_EQ(screen_rect(viewed, s.reference_preview, 64, s.stride(), h), drawn(second.bytes, w));
  EXPECT_EQ(screen_rect(viewed, s.preview, 64, s.stride(), h), drawn(first.bytes, w));
}

TEST(EverySize, EveryWidthAtSixHeights) {
  for (int w = 1; w <= 64; ++w)
    for (int h : {1, 8, 24, 25, 33, 64}) check_size(w, h);
}

TEST(EverySize, EveryHeightAtSixWidths) {
  for (int h = 1; h <= 64; ++h)
    for (int w : {1, 9, 24, 25, 41, 64}) check_size(w, h);
}

}  // namespace
}  // namespace kdjtest
