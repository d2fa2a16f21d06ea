// The /BIG option through kdj-replay: without it a font over 24 dots is refused as before;
// with it (in any of its spellings, beside /VM=xx) fonts of up to 64 x 64 dots open.
#include <gtest/gtest.h>

#include "big_support.h"
#include "host/exit_status.h"

namespace kdjtest {
namespace {

const std::string kSizeOver = "Font size over (Only 24 x 24 or smaller).\r\n";

// The glyph size a font's header gives (8 x length / 256 without one), as "W x H".
std::string size_of(const std::string& font) {
  if (font.compare(0, 6, "FONTX2") == 0)
    return std::to_string(static_cast<uint8_t>(font[14])) + " x " +
           std::to_string(static_cast<uint8_t>(font[15]));
  return "8 x " + std::to_string(font.size() / 256);
}

// Refused at start-up: message 3, then the runner's line that names the font, its size and
// what opens it, the display never touched; the program's own exit code 0, the runner's status
// that of an end on a start-up message.
void expect_refused(const BigRun& t, const std::string& what = "open it with /BIG") {
  EXPECT_EQ(t.r.exit_code, host::kExitStartFailure) << t.r.err;
  EXPECT_NE(t.r.trace.find("exit 0"), std::string::npos);
  EXPECT_EQ(t.r.out, kSizeOver);
  EXPECT_EQ(t.r.err, "kdj-replay: FONT.FNT: a " + size_of(t.before) + " font: " + what + "\n");
  EXPECT_TRUE(t.lines("mode-set").empty()) << t.r.trace;
  EXPECT_EQ(bytes_diff(t.after(), t.before), "");
}

// Opened: the graphics mode set, the first page read, ended from the table.
void expect_opened(const BigRun& t, const std::string& first_read) {
  EXPECT_EQ(t.r.exit_code, 0) << t.r.err;
  EXPECT_EQ(t.r.out, "");
  EXPECT_FALSE(t.lines("mode-set").empty()) << t.r.trace;
  const auto reads = t.lines("read");
  EXPECT_NE(std::find(reads.begin(), reads.end(), first_read), reads.end()) << t.r.trace;
  EXPECT_EQ(bytes_diff(t.after(), t.before), "");
}

const std::string kEnd = key_lines({"Esc", "y"});

TEST(BigOption, WithoutItFontsOver24DotsGetMessage3) {
  const std::string ilgz32 = read_file(fixture_font("ILGZ32XB.FNT"));
  const std::string ilgh32 = read_file(fixture_font("ILGH32XB.FNT"));
  ASSERT_FALSE(ilgz32.empty());
  ASSERT_FALSE(ilgh32.empty());
  for (const std::string& font : {ilgz32, ilgh32, fontx2_double("T", 32, 32, {{0x8140, 0x817E}}),
                                  fontx2_double("T", 25, 24, {{0x8140, 0x817E}}),
                                  fontx2_single("T", 24, 25), headerless(25)}) {
    for (const char* options : {"", " /VM=74", " /BI", " BIG"}) {
      SCOPED_TRACE(options);
      expect_refused(run_big(font, kEnd, options));
    }
  }
}

TEST(BigOption, EverySpellingOpensA64DotFont) {
  const std::string font = fontx2_double("T", 64, 64, {{0x8140, 0x817E}});
  // 30 glyphs of 512 bytes after a header of 22.
  for (const std::string options : {" /BIG", " -BIG", " /big", " -Big", "  /BIG", " /VM=74 /BIG",
                                    " -big -vm=74", " /BIG/VM=74"}) {
    SCOPED_TRACE(options);
    const BigRun t = run_big(font, kEnd, options);
    expect_opened(t, "read FONT.FNT 22 15360");
    if (options.find("74") != std::string::npos) {
      EXPECT_EQ(t.lines("mode-set").front(), "mode-set 74");
    }
  }
}

TEST(BigOption, SixtyFourDotsEachWayAtMost) {
  struct Case {
    std::string font;
    bool opens;
    std::string first_read;
  };
  const std::vector<Case> cases = {
      {fontx2_double("T", 64, 64, {{0x8140, 0x8140}}), true, "read FONT.FNT 22 512"},
      {fontx2_double("T", 1, 64, {{0x8140, 0x8140}}), true, "read FONT.FNT 22 64"},
      {fontx2_double("T", 64, 1, {{0x8140, 0x8140}}), true, "read FONT.FNT 22 8"},
      {fontx2_double("T", 65, 64, {{0x8140, 0x8140}}), false, ""},
      {fontx2_double("T", 64, 65, {{0x8140, 0x8140}}), false, ""},
      {fontx2_single("T", 255, 8), false, ""},
      // Single-byte: 30 codes a page at 64 x 64, 42 at 64 x 48.
      {fontx2_single("T", 64, 64), true, "read FONT.FNT 17 15360"},
      {fontx2_single("T", 64, 48), true, "read FONT.FNT 17 16128"},
      // Headerless: the height is the length / 256; 8 x 64 has pages of 80 codes.
      {headerless(64), true, "read FONT.FNT 0 5120"},
      {headerless(65), false, ""},
  };
  for (const Case& c : cases) {
    const FontxView v(c.font);
    SCOPED_TRACE(testing::Message() << v.width << " x " << v.height);
    const BigRun t = run_big(c.font, kEnd);
    if (c.opens)
      expect_opened(t, c.first_read);
    else
      expect_refused(t, "kdj opens fonts of up to 64 x 64 dots");
  }
}

}  // namespace
}  // namespace kdjtest
