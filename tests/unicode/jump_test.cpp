// The jump screen of a Unicode-coded file on the emulated PC: where each text puts the
// current character (page, index and the page's offset), beside the Shift-JIS reading.
#include <gtest/gtest.h>

#include "browser/code_map.h"
#include "codemap/harness.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

// Pages 0000h (192 codes), 00C0h (64) and 3041h (86) of 32-byte glyphs.
const CodeBlocks kBlocks = {{0x0000, 0x00FF}, {0x3041, 0x3096}};

struct Landed {
  int32_t page;
  int16_t index;
  int64_t offset;
  bool operator==(const Landed&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Landed& l) {
  return o << "page " << l.page << " index " << l.index << " offset " << l.offset;
}

Landed jump(kdj::Coding coding, const std::vector<pc::Bytes>& keys) {
  Harness h;
  h.open_font(temp_dir() / "F.FNT", fontx2_double("F", 16, 16, kBlocks));
  h.p.font.coding = coding;
  h.record_text();
  h.p.current.page_index = 3;  // on 0003h
  h.keys(keys);
  h.keys({"\r"});
  bool cancelled = true;
  kdj::run_jump_screen(h.p, cancelled);
  EXPECT_FALSE(cancelled);
  return {h.p.current.current_page, h.p.current.page_index, h.p.current.page_offset};
}

std::vector<pc::Bytes> typed(const std::string& text) {
  std::vector<pc::Bytes> keys;
  for (char c : text) keys.push_back(pc::Bytes(1, c));
  return keys;
}

TEST(UnicodeJumpScreen, WhereEachTextGoes) {
  const Landed stays{0, 3, 0};
  const struct {
    const char* name;
    std::vector<pc::Bytes> keys;
    Landed unicode, sjis;
  } cases[] = {
      {"U+3042", typed("U+3042"), {2, 1, 256 * 32}, {0, 0, 0}},
      {"u+c5", typed("u+c5"), {1, 5, 192 * 32}, {0, 0, 0}},
      {"00C5", typed("00C5"), {1, 5, 192 * 32}, {1, 5, 192 * 32}},
      {"あ (82A0h)", {sjis("あ")}, {2, 1, 256 * 32}, stays},
      // ア is U+30A2, past the block's end.
      {"ア (8341h)", {sjis("ア")}, stays, stays},
      // Not a digit: nowhere, where the Shift-JIS reading takes 0.
      {"ZZZZ", typed("ZZZZ"), stays, {0, 0, 0}},
      {"U+", typed("U+"), stays, {0, 0, 0}},
      {"0", typed("0"), {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jump(kdj::Coding::unicode, c.keys), c.unicode);
    EXPECT_EQ(jump(kdj::Coding::shift_jis, c.keys), c.sjis);
  }
}

}  // namespace
}  // namespace kdjtest
