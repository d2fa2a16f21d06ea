// kdj-font render and diff: a text drawn in the font (the PNG decoded and compared dot by dot
// with the font's own glyphs), the characters it lacks as empty boxes; two fonts compared code
// by code, whatever their blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fonttool/harness.h"
#include "fontx/reader.h"
#include "fontx/text_drawing.h"
#include "fontx/writer.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

// The text render draws: each byte that begins no UTF-8 character is U+FFFD, among them the
// leads F5h to FFh, which begin none of any length.
TEST(RenderText, BytesThatBeginNoCharacterAreEachTheReplacementCharacter) {
  using Lines = std::vector<std::vector<uint32_t>>;
  const std::pair<std::string, Lines> cases[] = {
      {"A\xE3\x81\x82\r\nB\n", {{'A', 0x3042}, {'B'}}},
      {"\xF5\x80\x80"
       "A",
       {{0xFFFD, 0xFFFD, 0xFFFD, 'A'}}},
      {"\xFF\xBF\xBF", {{0xFFFD, 0xFFFD, 0xFFFD}}},
      {"\xC0\x81\xED\xA0\x80", {{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}},
      {"\xF0\x9F\x98\x80\xE3\x81", {{0x1F600, 0xFFFD, 0xFFFD}}},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(fontx::text_lines(text), lines) << text;
}

bool glyph_dot(const std::string& glyph, int width, int x, int y) {
  const int stride = (width + 7) / 8;
  return static_cast<uint8_t>(glyph[static_cast<size_t>(y * stride + x / 8)]) & (0x80 >> (x % 8));
}

struct RenderCase {
  const char* font;
  std::string text;  // given as TEXT, or in a --text file when `from_file`
  bool from_file;
  std::vector<std::vector<int>> codes;  // each line's codes in the font; -1: an empty box
  std::vector<std::string> options;
  int status;
  std::string missing;  // the line on standard error, or ""
};

TEST(Render, DrawsEachLineInTheFontAndBoxesWhatItLacks) {
  const std::vector<RenderCase> cases = {
      // Shift-JIS: ASCII is the single-byte companion's, so 'A' is missing.
      {"ILGZ16XB.FNT",
       "亜あ\nA",
       false,
       {{0x889F, 0x82A0}, {-1}},
       {},
       1,
       "1 character not in the font, drawn as empty boxes: A (U+0041)"},
      // Unicode-coded: code points, at 2 pixels a dot, white on black.
      {"MDA_9x14.fnt", "Aé☺", false, {{0x41, 0xE9, 0x263A}}, {"--scale", "2", "--invert"}, 0, ""},
      // Single-byte: JIS X 0201, from a text file whose last line ends (CR LF).
      {"font7x14-JISX0201.1976-0.fnt",
       "Aｱ\r\n~①\r\n",
       true,
       {{0x41, 0xB1}, {0x7E, -1}},
       {},
       1,
       "1 character not in the font, drawn as empty boxes: ① (U+2460)"},
      // Single-byte in ISO 8859-1, as its name says: é is E9h, not missing.
      {"font10x20-ISO8859-1.fnt", "Aé", false, {{0x41, 0xE9}}, {}, 0, ""},
      // The charset named: a KOI8-R reading puts Ж at F6h.
      {"font6x8.fnt", "Ж", false, {{0xF6}}, {"--charset", "KOI8-R"}, 0, ""},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path dir = temp_dir();
    const std::string font_path = fixture_font(c.font).string();
    const FontxView font(read_file(font_path));
    ASSERT_TRUE(font.valid);
    std::vector<std::string> args = {"render", font_path};
    if (c.from_file) {
      write_file(dir / "text.txt", c.text);
      args.insert(args.end(), {"--text", (dir / "text.txt").string()});
    } else {
      args.push_back(c.text);
    }
    args.insert(args.end(), {"-o", (dir / "out.png").string()});
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome r = kdj_font(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.missing.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.missing), std::string::npos) << r.err;

    const auto option = std::find(c.options.begin(), c.options.end(), "--scale");
    const int scale = option == c.options.end() ? 1 : std::stoi(*(option + 1));
    const int ink =
        std::find(c.options.begin(), c.options.end(), "--invert") == c.options.end() ? 0 : 1;
    size_t columns = 0;
    for (const auto& line : c.codes) columns = std::max(columns, line.size());
    const Image image = decode((dir / "out.png").string());
    ASSERT_EQ(image.width, static_cast<int>(columns) * font.width * scale);
    ASSERT_EQ(image.height, static_cast<int>(c.codes.size()) * font.height * scale);
    for (int py = 0; py < image.height; ++py) {
      for (int px = 0; px < image.width; ++px) {
        const int x = px / scale, y = py / scale;
        const size_t line = static_cast<size_t>(y / font.height);
        const size_t column = static_cast<size_t>(x / font.width);
        const int gx = x % font.width, gy = y % font.height;
        bool lit = false;
        if (column < c.codes[line].size()) {
          const int code = c.codes[line][column];
          lit = code < 0 ? gx == 0 || gy == 0 || gx == font.width - 1 || gy == font.height - 1
                         : glyph_dot(font.glyph(static_cast<uint16_t>(code)), font.width, gx, gy);
        }
        ASSERT_EQ(image.at(px, py) == ink, lit) << "pixel " << px << ", " << py;
      }
    }
    fs::remove_all(dir);
  }
}

TEST(Render, RefusesWhatItCannotDraw) {
  const fs::path dir = temp_dir();
  const std::string font = fixture_font("ILGZ16XB.FNT").string();
  EXPECT_EQ(kdj_font({"render", font, "-o", (dir / "a.png").string()}).status, 2);  // no text
  EXPECT_EQ(kdj_font({"render", font, "x", "-o", (dir / "a.png").string(), "--scale", "0"}).status,
            2);
  EXPECT_EQ(
      kdj_font({"render", (dir / "none.fnt").string(), "x", "-o", (dir / "a.png").string()}).status,
      2);
  EXPECT_FALSE(fs::exists(dir / "a.png"));
  fs::remove_all(dir);
}

// The old and new rows of a glyph as diff draws them: in the new one, '+' a dot set, '-' one
// cleared.
std::string drawn_change(const std::string& old_glyph, const std::string& new_glyph, int w, int h) {
  std::string text;
  for (int y = 0; y < h; ++y) {
    std::string left, right;
    for (int x = 0; x < w; ++x) {
      const bool was = glyph_dot(old_glyph, w, x, y), is = glyph_dot(new_glyph, w, x, y);
      left += was ? '@' : '.';
      right += was == is ? (is ? '@' : '.') : is ? '+' : '-';
    }
    text += "  " + left + "   " + right + "\n";
  }
  return text;
}

TEST(Diff, ComparesGlyphsByCodeWhateverTheBlocks) {
  const fs::path dir = temp_dir();
  const std::string base_path = fixture_font("ILGZ16XB.FNT").string();
  const std::string base = read_file(base_path);
  FontxView view(base);
  ASSERT_TRUE(view.valid);

  // One glyph changed: a dot set and a dot cleared in a row of 亜 (889Fh).
  std::string changed = base;
  const size_t at = *view.offset(0x889F) + 2 * 2;
  const uint8_t row = static_cast<uint8_t>(changed[at]);
  changed[at] = static_cast<char>(row ^ 0x81);
  ASSERT_EQ(row & 0x81, 0x01);  // its first dot was clear, its eighth set
  write_file(dir / "changed.fnt", changed);

  // The same glyphs in fewer blocks: the gaps (817Fh, ...) filled with blank glyphs.
  fontx::MemorySource source(base);
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(fontx::read(source), source);
  ASSERT_TRUE(font);
  fontx::Built merged = fontx::pack(*font, 40);
  ASSERT_EQ(merged.font.blocks.size(), 40u);
  ASSERT_GT(merged.blank_glyphs, 0u);
  result::Result<std::string, fontx::WriteError> merged_bytes = fontx::encode(merged.font);
  ASSERT_TRUE(merged_bytes);
  write_file(dir / "merged.fnt", *merged_bytes);

  // Two cuts that share most codes.
  ASSERT_EQ(kdj_font({"convert", base_path, "--codes", "8141-817E", "--name", "CUT", "-o",
                      (dir / "a.fnt").string()})
                .status,
            0);
  ASSERT_EQ(kdj_font({"convert", base_path, "--codes", "8142-817E,8180-8181", "-o",
                      (dir / "b.fnt").string()})
                .status,
            0);

  const std::string change =
      "changed 889F 亜 (U+4E9C):\n" +
      drawn_change(view.glyph(0x889F), FontxView(changed).glyph(0x889F), 16, 16);
  struct Case {
    std::string a, b;
    int status;
    std::string body;  // what follows the --- and +++ lines
  };
  const std::string merged_path = (dir / "merged.fnt").string();
  const std::string changed_path = (dir / "changed.fnt").string();
  const std::vector<Case> cases = {
      {base_path, base_path, 0, "the same glyphs under the same codes\n"},
      {base_path, merged_path, 0, "the same glyphs under the same codes\n"},
      {base_path, changed_path, 1, change},
      {merged_path, changed_path, 1, change},
      {(dir / "a.fnt").string(), (dir / "b.fnt").string(), 1,
       "name: \"CUT     \", \"ILGZ16XB\"\nonly in " + (dir / "a.fnt").string() +
           ": 1 code\n  8141\nonly in " + (dir / "b.fnt").string() + ": 2 codes\n  8180 8181\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = kdj_font({"diff", c.a, c.b});
    EXPECT_EQ(r.status, c.status) << c.a << " " << c.b << r.err;
    EXPECT_EQ(r.out, "--- " + c.a + "\n+++ " + c.b + "\n" + c.body) << c.a << " " << c.b;
  }
  EXPECT_EQ(kdj_font({"diff", base_path, (dir / "none.fnt").string()}).status, 2);

  // The sheet: the old glyph above the new, a dot apart.
  const Outcome sheet =
      kdj_font({"diff", base_path, changed_path, "--png", (dir / "changes.png").string()});
  EXPECT_EQ(sheet.status, 1);
  const Image image = decode((dir / "changes.png").string());
  ASSERT_EQ(image.width, 18);
  ASSERT_EQ(image.height, 35);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(image.at(1 + x, 1 + y) == 0, glyph_dot(view.glyph(0x889F), 16, x, y));
      EXPECT_EQ(image.at(1 + x, 18 + y) == 0,
                glyph_dot(FontxView(changed).glyph(0x889F), 16, x, y));
    }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
