// diff: the glyphs of two fonts compared code by code, whatever their blocks: the codes only
// one holds, and each glyph that differs drawn as text, old and new side by side.
#include <algorithm>
#include <map>
#include <ostream>

#include "codes/sjis.h"
#include "codes/unicode.h"
#include "codes/utf8.h"
#include "fonttool/tool.h"
#include "fontx/canvas.h"
#include "fontx/png_sheet.h"
#include "fontx/text_drawing.h"

namespace fonttool {

namespace {

// What stays of an input once it has been read. The glyph maps and pairs made later are views that
// own no bytes, so both fonts must outlive them.
struct Loaded {
  std::string path;
  fontx::Font font;
  // Tells code_label whether a double-byte code is already a code point or must go through
  // Shift-JIS.
  bool unicode_codes = false;
};

// Refuses a file without glyphs before trying to load it, to point the user to check. A file with
// faults is still compared as long as it loads.
std::optional<Loaded> load_font(const std::string& path, const Context& context) {
  std::optional<Input> input = open_font(path, context);
  if (!input) return std::nullopt;
  if (!input->reading.holds_glyphs()) {
    context.complain(input->path, "holds no glyphs (kdj-font check tells why)");
    return std::nullopt;
  }
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(input->reading, *input->source);
  if (!font) {
    context.complain(input->path, "cannot be read");
    return std::nullopt;
  }
  // Moves the font out of the result, which ends here, rather than copying its glyphs.
  return Loaded{input->path, *std::move(font), input->reading.unicode_codes};
}

bool blank(std::string_view glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](char c) { return c == 0; });
}

// Rows are padded to whole bytes, the leftmost dot in the top bit. At width 12 a row takes 2
// bytes, so dot (9, 3) is in byte 3 x 2 + 1 = 7 under mask 40h. Nothing checks the range: x and y
// must lie inside the cell.
bool dot(std::string_view glyph, int width, int x, int y) {
  const size_t stride = static_cast<size_t>((width + 7) / 8);
  return static_cast<uint8_t>(glyph[static_cast<size_t>(y) * stride + x / 8]) & (0x80 >> (x % 8));
}

// Whether two glyphs show the same dots (the bits past the width are no dots).
bool same_dots(std::string_view a, std::string_view b, int width, int height) {
  // Comparing bytes would count the padding too, at width 12 the low four bits of every second
  // byte. Both glyphs must have this one size.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dot(a, width, x, y) != dot(b, width, x, y)) return false;
  return true;
}

// Each code's glyph (the first block holding a code wins).
std::map<uint16_t, std::string_view> glyphs_of(const fontx::Font& font) {
  std::map<uint16_t, std::string_view> glyphs;
  const std::vector<uint16_t> codes = font.codes();
  // An empty glyph counts as a code not held, which also keeps dot from reading past its end.
  // emplace leaves a code already present alone.
  for (size_t i = 0; i < codes.size(); ++i)
    if (!font.glyph(i).empty()) glyphs.emplace(codes[i], font.glyph(i));
  return glyphs;
}

void list_codes(std::ostream& out, const std::string& what, const std::vector<uint16_t>& codes) {
  if (codes.empty()) return;
  out << what << ": " << fontx::count_of(codes.size(), "code", "codes");
  // Starts a new line before codes 0, 16, 32 and so on: 17 codes make a line of 16 and a line of
  // one.
  for (size_t i = 0; i < codes.size(); ++i) out << (i % 16 ? " " : "\n  ") << hex4(codes[i]);
  out << "\n";
}

// The code and, where known, its character: "889F 亜 (U+4E9C)".
std::string code_label(uint16_t code, const Loaded& font, codes::UnicodeCodes& codes) {
  uint32_t point = font.font.double_byte() ? (font.unicode_codes ? code : codes.from_sjis(code))
                                           : codes::single_byte_unicode(static_cast<uint8_t>(code));
  std::string label = hex4(code);
  // Control characters, below 20h and from 7Fh to 9Fh, show as their code alone, so none is
  // written raw into the report.
  if (point >= 0x20 && !(point >= 0x7F && point < 0xA0))
    label += " " + codes::utf8_of(point) + " (U+" + hex4(point) + ")";
  return label;
}

// Old and new side by side; in the new one a dot set is '+', a dot cleared '-'.
void draw_change(std::ostream& out, std::string_view old_glyph, std::string_view new_glyph,
                 int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::string row = "  ";
    for (int x = 0; x < width; ++x) row += dot(old_glyph, width, x, y) ? '@' : '.';
    row += "   ";
    for (int x = 0; x < width; ++x) {
      const bool was = dot(old_glyph, width, x, y), is = dot(new_glyph, width, x, y);
      row += was == is ? (is ? '@' : '.') : is ? '+' : '-';
    }
    out << row << "\n";
  }
}

// The changed glyphs, 16 a row of the sheet, each old above new, a dot apart.
fontx::Canvas change_sheet(
    const std::vector<std::pair<std::string_view, std::string_view>>& changes, int width,
    int height) {
  // Needs at least one change; the caller sees to it. For 20 changes of 8x16: 16 a row, 2 rows, a
  // canvas of 16 x 9 + 1 = 145 by 2 x 34 + 1 = 69. The 17th starts at (1, 35), its new glyph at y
  // = 52.
  const int per_row = static_cast<int>(std::min<size_t>(changes.size(), 16));
  const int rows = static_cast<int>((changes.size() + 15) / 16);
  fontx::Canvas canvas(per_row * (width + 1) + 1, rows * (2 * height + 2) + 1);
  for (size_t i = 0; i < changes.size(); ++i) {
    const int x = static_cast<int>(i % 16) * (width + 1) + 1;
    const int y = static_cast<int>(i / 16) * (2 * height + 2) + 1;
    canvas.pattern(x, y, width, height, changes[i].first);
    canvas.pattern(x, y + height + 1, width, height, changes[i].second);
  }
  return canvas;
}

}  // namespace

int diff_command(const Args& args, Context& context) {
  if (args.files.size() != 2) return usage_error("diff", "needs two fonts, A and B", context);
  // Checked before a font is opened: the text goes to standard output, and a PNG there would be
  // mixed into it.
  if (args.has("png") && (args.get("png").empty() || is_standard_output(args.get("png")))) {
    context.complain("", "diff: standard output holds the differences; name the PNG to write");
    return kFailure;
  }
  std::optional<Loaded> a = load_font(args.files[0], context);
  if (!a) return kFailure;
  // Both fonts are loaded before the first line is written, so a failure here leaves no half
  // report.
  std::optional<Loaded> b = load_font(args.files[1], context);
  if (!b) return kFailure;
  std::ostream& out = context.data;
  out << "--- " << shown_name(a->path) << "\n+++ " << shown_name(b->path) << "\n";
  if (a->font.name != b->font.name)
    out << "name: \"" << shown_name(a->font.name) << "\", \"" << shown_name(b->font.name) << "\"\n";
  // same_dots and draw_change read both glyphs with one width and height, so unlike cells end the
  // comparison here, before any sheet is made.
  if (a->font.width != b->font.width || a->font.height != b->font.height) {
    out << "size: " << a->font.width << "x" << a->font.height << ", " << b->font.width << "x"
        << b->font.height << ": no glyph is the same\n";
    return kWarnings;
  }
  const std::map<uint16_t, std::string_view> old_glyphs = glyphs_of(a->font),
                                             new_glyphs = glyphs_of(b->font);
  // Filled by walking ordered maps, so each list comes out in ascending code order.
  std::vector<uint16_t> only_old, only_new, changed;
  // A blank glyph that the other font lacks is no difference: a gap's filler, or a character
  // the font lacks, as a missing code is.
  for (const auto& [code, glyph] : old_glyphs) {
    auto it = new_glyphs.find(code);
    if (it == new_glyphs.end()) {
      if (!blank(glyph)) only_old.push_back(code);
    } else if (!same_dots(glyph, it->second, a->font.width, a->font.height)) {
      changed.push_back(code);
    }
  }
  for (const auto& [code, glyph] : new_glyphs)
    if (!old_glyphs.count(code) && !blank(glyph)) only_new.push_back(code);
  list_codes(out, "only in " + shown_name(a->path), only_old);
  list_codes(out, "only in " + shown_name(b->path), only_new);
  codes::UnicodeCodes codes;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  for (uint16_t code : changed) {
    out << (pairs.empty() ? "" : "\n") << "changed " << code_label(code, *b, codes) << ":\n";
    draw_change(out, old_glyphs.at(code), new_glyphs.at(code), a->font.width, a->font.height);
    pairs.emplace_back(old_glyphs.at(code), new_glyphs.at(code));
  }
  // A different name is printed above but does not count: such fonts still end in success.
  const bool differ = !only_old.empty() || !only_new.empty() || !changed.empty();
  if (!differ) out << "the same glyphs under the same codes\n";
  if (args.has("png")) {
    // Fonts may differ only in the codes they hold, which leaves nothing to draw; the exit status
    // is then still that of the comparison.
    if (pairs.empty()) {
      context.complain(args.get("png"), "no glyph changed; nothing written");
    } else {
      fontx::SheetImage image =
          fontx::image_of(change_sheet(pairs, a->font.width, a->font.height), 1, false);
      image.texts = {{"Software", "kdj-font"}};
      result::Result<std::string, fontx::SheetError> png = fontx::png_of(image);
      if (!png) {
        context.complain(args.get("png"), png.message());
        return kFailure;
      }
      // A sheet that cannot be written turns the result into a failure, even though the
      // differences are already printed.
      if (!write_file(args.get("png"), *png, args.has("force"), context)) return kFailure;
    }
  }
  return differ ? kWarnings : kSuccess;
}

}  // namespace fonttool
