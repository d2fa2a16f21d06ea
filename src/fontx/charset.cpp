#include "fontx/charset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace fontx {

namespace {

// The letter a character is drawn as or on: the base letter of an accented Latin letter, the
// Latin letter a Cyrillic or Greek one looks like, the large kana of a small one; 0 for none.
uint32_t model_of(uint32_t point) {
  // Latin-1's letters from C0h, and Latin Extended-A's from U+0100; '-' for none.
  static constexpr std::string_view kLatin1 =
      "AAAAAA-CEEEEIIII-NOOOOO-OUUUUY--aaaaaa-ceeeeiiii-nooooo-ouuuuy-y";
  static constexpr std::string_view kLatinA =
      "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiI---JjKk-LlLlLlLlLlNnNnNn---OoOoOo--"
      "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz-";
  auto letter = [](char c) { return c == '-' ? 0u : static_cast<uint32_t>(c); };
  if (point >= 0xC0 && point <= 0xFF) return letter(kLatin1[point - 0xC0]);
  if (point >= 0x100 && point <= 0x17F) return letter(kLatinA[point - 0x100]);
  static constexpr std::array<std::pair<uint16_t, char>, 67> kAlike = {{
      {0x0218, 'S'}, {0x0219, 's'}, {0x021A, 'T'}, {0x021B, 't'}, {0x0391, 'A'}, {0x0392, 'B'},
      {0x0395, 'E'}, {0x0396, 'Z'}, {0x0397, 'H'}, {0x0399, 'I'}, {0x039A, 'K'}, {0x039C, 'M'},
      {0x039D, 'N'}, {0x039F, 'O'}, {0x03A1, 'P'}, {0x03A4, 'T'}, {0x03A5, 'Y'}, {0x03A7, 'X'},
      {0x03BF, 'o'}, {0x0401, 'E'}, {0x0405, 'S'}, {0x0406, 'I'}, {0x0408, 'J'}, {0x0410, 'A'},
      {0x0412, 'B'}, {0x0415, 'E'}, {0x041A, 'K'}, {0x041C, 'M'}, {0x041D, 'H'}, {0x041E, 'O'},
      {0x0420, 'P'}, {0x0421, 'C'}, {0x0422, 'T'}, {0x0425, 'X'}, {0x0430, 'a'}, {0x0435, 'e'},
      {0x043E, 'o'}, {0x0440, 'p'}, {0x0441, 'c'}, {0x0443, 'y'}, {0x0445, 'x'}, {0x0451, 'e'},
      {0x0455, 's'}, {0x0456, 'i'}, {0x0458, 'j'}, {0x1E02, 'B'}, {0x1E03, 'b'}, {0x1E0A, 'D'},
      {0x1E0B, 'd'}, {0x1E1E, 'F'}, {0x1E1F, 'f'}, {0x1E40, 'M'}, {0x1E41, 'm'}, {0x1E56, 'P'},
      {0x1E57, 'p'}, {0x1E60, 'S'}, {0x1E61, 's'}, {0x1E6A, 'T'}, {0x1E6B, 't'}, {0x1E80, 'W'},
      {0x1E81, 'w'}, {0x1E82, 'W'}, {0x1E83, 'w'}, {0x1E84, 'W'}, {0x1E85, 'w'}, {0x1EF2, 'Y'},
      {0x1EF3, 'y'},
  }};
  for (auto [from, to] : kAlike)
    if (from == point) return static_cast<uint32_t>(to);
  // Half-width small kana ｧ..ｯ and the large ones they are drawn after.
  static constexpr uint16_t kLargeKana[] = {0xFF71, 0xFF72, 0xFF73, 0xFF74, 0xFF75,
                                            0xFF94, 0xFF95, 0xFF96, 0xFF82};
  if (point >= 0xFF67 && point <= 0xFF6F) return kLargeKana[point - 0xFF67];
  return 0;
}

// A glyph's dots in the box the font's dots share, at most kSide each way: a larger box is
// reduced (a dot where any of the dots it stands for is set), so that weighing a font of
// 255 x 255 dots costs what 32 x 32 do.
constexpr int kSide = 32;
struct Dots {
  int width = 0, height = 0;
  std::vector<uint8_t> on;  // row by row
  size_t count = 0;
  bool at(int x, int y) const { return on[static_cast<size_t>(y * width + x)] != 0; }
};

bool dot(std::string_view g, int stride, int x, int y) {
  return static_cast<uint8_t>(g[static_cast<size_t>(y * stride + x / 8)]) & (0x80 >> (x % 8));
}

// Where a font's glyphs have dots: the box their dots share.
struct Box {
  int left, top, right, bottom;  // right < left: no dots at all
};

Box ink_box(const Font& font) {
  Box box{font.width, font.height, -1, -1};
  const int stride = (font.width + 7) / 8;
  for (unsigned code = 0; code < 256; ++code) {
    const std::string_view g = font.glyph_of(static_cast<uint16_t>(code));
    if (g.empty()) continue;
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < font.width; ++x)
        if (dot(g, stride, x, y))
          box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                 std::max(box.bottom, y)};
  }
  return box;
}

// A glyph's dots inside the box.
Dots dots_of(std::string_view g, int width, const Box& box) {
  const int stride = (width + 7) / 8;
  const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
  const int factor = (std::max(w, h) + kSide - 1) / kSide;
  Dots d;
  d.width = (w + factor - 1) / factor;
  d.height = (h + factor - 1) / factor;
  d.on.assign(static_cast<size_t>(d.width * d.height), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (dot(g, stride, box.left + x, box.top + y))
        d.on[static_cast<size_t>(y / factor * d.width + x / factor)] = 1;
  for (uint8_t v : d.on) d.count += v;
  return d;
}

// How much of `model` a letter holds where it is drawn on it (an accent above, a cedilla
// below, moved up or down to make room): the model's dots found, best over small shifts,
// over the dots of the larger.
double holds(const Dots& letter, const Dots& model) {
  const size_t all = std::max(letter.count, model.count);
  if (all == 0) return 0;
  const int w = model.width, h = model.height;
  size_t best = 0;
  for (int dy = -h / 3; dy <= h / 3; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      size_t found = 0;
      for (int y = std::max(0, -dy); y < h && y + dy < h; ++y)
        for (int x = std::max(0, -dx); x < w && x + dx < w; ++x)
          found += model.at(x, y) && letter.at(x + dx, y + dy);
      best = std::max(best, found);
    }
  return static_cast<double>(best) / static_cast<double>(all);
}

// The share of a glyph's dots in each cell of a 4 x 4 grid over their bounding box, so that a
// small kana compares with the large one.
std::array<double, 16> shape(const Dots& d) {
  int left = d.width, right = -1, top = d.height, bottom = -1;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (d.at(x, y))
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
        bottom = std::max(bottom, y);
  std::array<double, 16> s{};
  if (right < 0) return s;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (d.at(x, y))
        s[static_cast<size_t>((y - top) * 4 / (bottom - top + 1) * 4 +
                              (x - left) * 4 / (right - left + 1))] += 1;
  for (double& v : s) v /= static_cast<double>(d.count);
  return s;
}

double alike_shapes(const Dots& a, const Dots& b) {
  const auto sa = shape(a), sb = shape(b);
  double common = 0;
  for (size_t i = 0; i < sa.size(); ++i) common += std::min(sa[i], sb[i]);
  return common;
}

// The glyphs of a font as dots, each taken once, and the likeness of two of them, each
// weighed once: the charsets share most of their letters.
class Glyphs {
 public:
  explicit Glyphs(const Font& font) : font_(font), box_(ink_box(font)) {}
  const Dots* of(uint8_t code) {
    auto& d = dots_[code];
    if (!d) {
      const std::string_view g = font_.glyph_of(code);
      if (g.empty() || box_.right < box_.left) return nullptr;
      d = dots_of(g, font_.width, box_);
    }
    return &*d;
  }
  double likeness(uint8_t letter, uint8_t model, bool kana) {
    const uint32_t key =
        static_cast<uint32_t>(letter) << 9 | static_cast<uint32_t>(model) << 1 | (kana ? 1 : 0);
    auto it = likeness_.find(key);
    if (it != likeness_.end()) return it->second;
    const Dots &l = *of(letter), &m = *of(model);
    const double v = kana ? alike_shapes(l, m) : holds(l, m);
    likeness_.emplace(key, v);
    return v;
  }

 private:
  const Font& font_;
  Box box_;
  std::array<std::optional<Dots>, 256> dots_;
  std::map<uint32_t, double> likeness_;
};

// How a charset fits the glyphs: each of its letters at 80h..FFh scored 0..1 by how it is
// drawn on its model letter of the same font.
struct Fit {
  codes::Charset charset;
  size_t letters = 0;
  double sum = 0;
  double mean() const { return letters ? sum / static_cast<double>(letters) : 0; }
  // Letters drawn well speak for it, and letters drawn as something else against it.
  double weight() const { return sum - 0.6 * static_cast<double>(letters); }
};

Fit fit_of(Glyphs& glyphs, codes::Charset charset) {
  const codes::SingleByteCodes codes(charset);
  Fit fit{charset};
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    const uint32_t point = codes.to_unicode(static_cast<uint8_t>(b));
    const uint32_t model = point ? model_of(point) : 0;
    const std::optional<uint8_t> model_byte = model ? codes.from_unicode(model) : std::nullopt;
    if (!model_byte) continue;
    const Dots *g = glyphs.of(static_cast<uint8_t>(b)), *m = glyphs.of(*model_byte);
    if (!g || !m || m->count == 0) continue;
    ++fit.letters;
    if (g->count == 0) continue;
    fit.sum += glyphs.likeness(static_cast<uint8_t>(b), *model_byte, model >= 0xFF61);
  }
  return fit;
}

std::string percent(double v) {
  return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

// Fewer letters than this, or drawn less alike, say nothing.
constexpr size_t kLeastLetters = 6;
constexpr double kLeastMean = 0.7;

std::optional<CharsetChoice> from_glyphs(const Font& font) {
  Glyphs glyphs(font);
  std::vector<Fit> fits;
  for (codes::Charset c : codes::kSingleByteCharsets) {
    Fit f = fit_of(glyphs, c);
    if (f.letters >= kLeastLetters) fits.push_back(f);
  }
  // The first of equal weights wins: the charsets are in the order of how common they are.
  std::stable_sort(fits.begin(), fits.end(),
                   [](const Fit& a, const Fit& b) { return a.weight() > b.weight(); });
  if (fits.empty() || fits[0].weight() <= 0 || fits[0].mean() < kLeastMean) return std::nullopt;
  const Fit& best = fits[0];
  std::string why = "from the glyphs: " + std::to_string(best.letters) +
                    " letters at 80h..FFh drawn as " + codes::charset_name(best.charset) +
                    " has them, on the letters they come from (" + percent(best.mean()) + " alike";
  if (fits.size() > 1)
    why += "; next " + codes::charset_name(fits[1].charset) + ", " +
           std::to_string(fits[1].letters) + " letters, " + percent(fits[1].mean());
  return CharsetChoice{best.charset, CharsetChoice::From::glyphs, why + ")"};
}

}  // namespace

std::string CharsetChoice::text() const {
  return codes::charset_name(charset) + " (" + why + ")";
}

const char* CharsetChoice::from_name() const {
  switch (from) {
    case From::option:
      return "option";
    case From::file_name:
      return "file name";
    case From::glyphs:
      return "glyphs";
    case From::assumed:
      return "assumed";
  }
  return "";
}

CharsetChoice choose_charset(const Font& font, std::string_view file_name,
                             std::optional<codes::Charset> given) {
  if (given) return {*given, CharsetChoice::From::option, "given with --charset"};
  if (std::optional<codes::Charset> named = codes::charset_of_file_name(file_name))
    return {*named, CharsetChoice::From::file_name, "from the file's name"};
  if (!font.double_byte())
    if (std::optional<CharsetChoice> shown = from_glyphs(font)) return *shown;
  return {codes::Charset::jis_x0201, CharsetChoice::From::assumed,
          "assumed: neither the file's name nor its glyphs say otherwise; --charset names it"};
}

}  // namespace fontx
