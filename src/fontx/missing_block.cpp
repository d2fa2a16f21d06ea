/*
 * Decides where the whole glyphs that a double-byte file holds past its table's belong: in a block
 * before the first entry or after the last, and under which codes. A block in front shifts the
 * glyph of each stated code, so familiar characters read at the wrong spot tell against a wrong
 * guess. Candidate runs are laid out as ordinals of the coding and scored by three measures on
 * glyphs read from the file; then the best run of each side is weighed against the other. A
 * placement, found so or asked for by the caller, can be applied to a copy of the reading.
 */
#include "fontx/missing_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "codes/sjis.h"

namespace fontx {

namespace {

// Runs of codes tried beside the default one, each this many codes further off.
constexpr size_t kMaxGap = 32;
// Characters compared with the reference font, at most.
constexpr size_t kReferenceSample = 192;
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

// The range test comes before the cast, which would cut 18140h to 8140h and let it pass.
bool is_code(uint32_t code, bool unicode) {
  return code <= 0xFFFF && (unicode || is_shift_jis_code(static_cast<uint16_t>(code)));
}

// The codes of a coding in order, by their ordinal: every 16-bit value in Unicode; in
// Shift-JIS the 188 trail bytes of each of the 60 lead bytes.
constexpr uint32_t kShiftJisTrails = 188;
// 11280 codes, with ordinals from 0 (8140h) to 11279 (FCFCh).
constexpr uint32_t kShiftJisCodes = 60 * kShiftJisTrails;

// Also the ordinal one past the last code: a run fits when its end does not exceed this.
uint32_t code_count(bool unicode) {
  return unicode ? 0x10000 : kShiftJisCodes;
}

// How many codes of the coding come before `code` (any value up to 10000h).
uint32_t rank(uint32_t code, bool unicode) {
  // 10000h is the code after a table that ends at FFFFh; it ranks as 65536, which leaves no room
  // behind the table.
  if (unicode) return std::min<uint32_t>(code, 0x10000);
  const uint32_t lead = code >> 8, trail = code & 0xFF;
  // Each difference of minima counts the lead bytes of one range, 81h-9Fh and E0h-FCh, that lie
  // below `lead`. For 889Fh that is 7 + 0; its trail byte has 63 + 31 below it, so the rank is 7 *
  // 188 + 94 = 1410.
  const uint32_t leads_below =
      std::min(lead, 0xA0u) - std::min(lead, 0x81u) + std::min(lead, 0xFDu) - std::min(lead, 0xE0u);
  // A value that is no code ranks as the next code does: 81FDh, just past the last trail byte of
  // lead 81h, gets 188, the ordinal of 8240h. This lets callers rank "last code + 1" without
  // checking it.
  uint32_t trails_below = 0;
  if (lead <= 0xFF && codes::is_lead_byte(static_cast<uint8_t>(lead)))
    trails_below = std::min(trail, 0x7Fu) - std::min(trail, 0x40u) + std::min(trail, 0xFDu) -
                   std::min(trail, 0x80u);
  return leads_below * kShiftJisTrails + trails_below;
}

// The inverse of `rank`, for ordinals below code_count. 31 lead bytes lie in 81h-9Fh and 63 trail
// bytes in 40h-7Eh, after which the second ranges start: 1410 splits into lead 7 and trail 94,
// which gives 889Fh.
uint16_t code_at(uint32_t ordinal, bool unicode) {
  if (unicode) return static_cast<uint16_t>(ordinal);
  const uint32_t lead = ordinal / kShiftJisTrails, trail = ordinal % kShiftJisTrails;
  return static_cast<uint16_t>((lead < 31 ? 0x81 + lead : 0xE0 + lead - 31) << 8 |
                               (trail < 63 ? 0x40 + trail : 0x80 + trail - 63));
}

// The blocks of the codes with ordinals [from, from + count).
std::vector<Block> blocks_of(uint32_t from, size_t count, bool unicode) {
  // Neighbouring ordinals need not be neighbouring codes: in Shift-JIS, ordinals 62 and 63 are
  // 817Eh and 8180h, so a run of two can already make two blocks.
  std::vector<uint16_t> codes;
  for (uint32_t o = from; o < from + count; ++o) codes.push_back(code_at(o, unicode));
  return runs_of(codes);
}

// A placement of the missing block: its codes the ordinals [first, first + count), or none
// (`fits` false) when no run of them is left there.
struct Candidate {
  Extra where;
  // Ordinals left free between the run and the nearest end of the table.
  size_t gap;
  uint32_t first = 0;
  bool fits = false;
};

bool blank(std::string_view glyph) {
  return glyph.find_first_not_of('\0') == std::string_view::npos;
}

// Nothing checks bounds here: the glyph must hold stride * height bytes. With a stride of 2, the
// dot at x 10, y 2 is in byte 5 under mask 20h.
bool dot(std::string_view glyph, int stride, int x, int y) {
  return static_cast<uint8_t>(glyph[static_cast<size_t>(y * stride + x / 8)]) & (0x80 >> (x % 8));
}

// The bounding box of a glyph's dots; right < 0 for a blank glyph.
struct Box {
  int left, right, top, bottom;
};
Box ink_box(std::string_view glyph, int stride, int width, int height) {
  // The box starts inside out, so the first dot sets all four sides and a blank glyph leaves
  // `right` at -1.
  Box box{width, -1, height, -1};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (dot(glyph, stride, x, y)) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// A filled box as tall as the cell: the full block.
bool solid(std::string_view glyph, int width, int height) {
  const int stride = (width + 7) / 8;
  const Box box = ink_box(glyph, stride, width, height);
  // Left and right are not tested, so a full block narrower than its cell still passes; a box that
  // misses the top or bottom row does not.
  if (box.right < 0 || box.top != 0 || box.bottom != height - 1) return false;
  for (int y = box.top; y <= box.bottom; ++y)
    for (int x = box.left; x <= box.right; ++x)
      if (!dot(glyph, stride, x, y)) return false;
  return true;
}

// Dots in common over dots in all, of two glyphs of one font.
double overlap(std::string_view a, std::string_view b) {
  // Bytes F0h and 3Ch share 2 dots of 6, which gives 0.33. Two blank glyphs give 1.0, so a caller
  // must leave such pairs out or they count as perfect matches.
  size_t both = 0, all = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    both += static_cast<size_t>(__builtin_popcount(x & y));
    all += static_cast<size_t>(__builtin_popcount(x | y));
  }
  return all ? static_cast<double>(both) / static_cast<double>(all) : 1.0;
}

// The share of a glyph's dots in each cell of a 6 x 6 grid laid over its dots' bounding box:
// glyphs of any size and position compare.
using Shape = std::array<double, 36>;
std::optional<Shape> shape_of(std::string_view glyph, int width, int height) {
  const int stride = (width + 7) / 8;
  // Has to come before ink_box, since `dot` reads without a bounds check.
  if (glyph.size() < static_cast<size_t>(stride * height)) return std::nullopt;
  const auto [left, right, top, bottom] = ink_box(glyph, stride, width, height);
  if (right < 0) return std::nullopt;
  Shape shape{};
  double dots = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (dot(glyph, stride, x, y)) {
        // The offset in the box is scaled to 0..5: in a box 12 dots wide, columns 0 and 1 fall in
        // cell 0 and column 11 in cell 5. The + 1 keeps the last column from reaching 6 and the
        // divisor from being zero.
        const int gx = (x - left) * 6 / (right - left + 1), gy = (y - top) * 6 / (bottom - top + 1);
        shape[static_cast<size_t>(gy * 6 + gx)] += 1;
        ++dots;
      }
  // The cells now sum to 1, so heavy and light glyphs compare. `dots` is at least 1, as blank
  // glyphs have returned above.
  for (double& v : shape) v /= dots;
  return shape;
}

// Runs from 0 (no cell in common) to 1 (the same shares). Shares of 0.5 and 0.5 against 0.25 and
// 0.75 in the same two cells give 0.25 + 0.5 = 0.75.
double likeness(const Shape& a, const Shape& b) {
  double common = 0;
  for (size_t i = 0; i < a.size(); ++i) common += std::min(a[i], b[i]);
  return common;
}

// Characters drawn alike in most fonts: Latin, Greek and Cyrillic capitals and small letters,
// their full-width forms, and kana beside the kanji they come from.
constexpr std::array<std::array<uint16_t, 4>, 36> kLookAlikes = {{
    {0x0041, 0x0391, 0x0410, 0xFF21}, {0x0042, 0x0392, 0x0412, 0xFF22},
    {0x0043, 0x0421, 0xFF23, 0},      {0x0045, 0x0395, 0x0415, 0xFF25},
    {0x0048, 0x0397, 0x041D, 0xFF28}, {0x0049, 0x0399, 0x0406, 0xFF29},
    {0x004A, 0x0408, 0xFF2A, 0},      {0x004B, 0x039A, 0x041A, 0xFF2B},
    {0x004D, 0x039C, 0x041C, 0xFF2D}, {0x004F, 0x039F, 0x041E, 0xFF2F},
    {0x0050, 0x03A1, 0x0420, 0xFF30}, {0x0053, 0x0405, 0xFF33, 0},
    {0x0054, 0x03A4, 0x0422, 0xFF34}, {0x0058, 0x03A7, 0x0425, 0xFF38},
    {0x0059, 0x03A5, 0x04AE, 0xFF39}, {0x005A, 0x0396, 0xFF3A, 0},
    {0x0061, 0x0430, 0xFF41, 0},      {0x0063, 0x0441, 0xFF43, 0},
    {0x0065, 0x0435, 0xFF45, 0},      {0x0069, 0x0456, 0xFF49, 0},
    {0x006A, 0x0458, 0xFF4A, 0},      {0x006F, 0x03BF, 0x043E, 0xFF4F},
    {0x0070, 0x0440, 0xFF50, 0},      {0x0073, 0x0455, 0xFF53, 0},
    {0x0078, 0x0445, 0xFF58, 0},      {0x0079, 0x0443, 0xFF59, 0},
    {0x3078, 0x30D8, 0, 0},           {0x3079, 0x30D9, 0, 0},
    {0x307A, 0x30DA, 0, 0},           {0x53E3, 0x30ED, 0, 0},
    {0x5DE5, 0x30A8, 0, 0},           {0x529B, 0x30AB, 0, 0},
    {0x5915, 0x30BF, 0, 0},           {0x4E8C, 0x30CB, 0, 0},
    {0x516B, 0x30CF, 0, 0},           {0x535C, 0x30C8, 0, 0},
}};

// One kind of evidence for every candidate: a mean and the number of things it is taken over.
struct Measure {
  const char* what;
  size_t least;     // things needed before it speaks
  double speaks;    // a difference of the means this large speaks for one side
  double strongly;  // and this large, over twice `least` things, speaks strongly
  // Both vectors are indexed as the candidates are.
  std::vector<double> sum;
  std::vector<size_t> count;
  // The 0 for an empty count is no score: test `count` against `least` before relying on a mean.
  double mean(size_t i) const { return count[i] ? sum[i] / static_cast<double>(count[i]) : 0; }
};

enum class Verdict { none, a, b };
struct Comparison {
  Verdict verdict = Verdict::none;
  bool strong = false;
};

// With the reference font's limits (16, 0.08, 0.15), means of 0.61 and 0.50 speak for a, but not
// strongly; 0.70 and 0.50 speak strongly only if both counts reach 32. The smaller count decides,
// so a side with few glyphs cannot win strongly.
Comparison compare(const Measure& m, size_t a, size_t b) {
  if (m.count[a] < m.least || m.count[b] < m.least) return {};
  const double d = m.mean(a) - m.mean(b);
  if (std::abs(d) < m.speaks) return {};
  return {d > 0 ? Verdict::a : Verdict::b,
          std::abs(d) >= m.strongly && std::min(m.count[a], m.count[b]) >= 2 * m.least};
}

std::string percent(double v) {
  return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

// Made for a single `run`, whose steps depend on their order: the candidates size the measures,
// and the decision reads both. Glyphs, table lookups and Shift-JIS codes are cached because one
// candidate after another asks for the same ones. It keeps references to its arguments, which must
// outlive it.
class Weigher {
 public:
  Weigher(const Reading& r, const Source& source, UnicodeCodes& codes, ReferenceGlyphs* reference)
      : r_(r),
        source_(source),
        codes_(codes),
        reference_(reference),
        size_(r.glyph_size()),
        unicode_(r.unicode_codes) {}

  Weighing run() {
    Weighing w;
    // The size test keeps the unsigned subtraction below from wrapping, and the test for an empty
    // table guards front() and back() in make_candidates.
    if (!r_.double_byte() || !r_.holds_glyphs() || r_.size <= r_.expected_size ||
        r_.table.empty() || r_.has(FaultKind::table_truncated))
      return w;
    extra_ = static_cast<size_t>((r_.size - r_.expected_size) / size_);
    // Surplus bytes that do not divide into whole glyphs are not weighed; the result goes back as
    // it was created.
    if (extra_ == 0 || (r_.size - r_.expected_size) % size_ != 0) return w;
    w.extra = extra_;
    make_candidates();
    measure();
    decide(w);
    return w;
  }

 private:
  void make_candidates() {
    const Block& head = r_.table.front().block;
    const Block& tail = r_.table.back().block;
    // An entry may end before it starts, so the lower of its two codes bounds the front of the
    // table and the higher one its end. Only the first and last entries are looked at, which takes
    // the table to be in ascending order.
    const uint32_t before = rank(std::min(head.first, head.last), unicode_);
    const uint32_t after = rank(uint32_t{std::max(tail.first, tail.last)} + 1, unicode_);
    const uint32_t total = code_count(unicode_);
    for (size_t gap = 0; gap <= kMaxGap; ++gap) {
      const bool fits = after + gap + extra_ <= total;
      // Gap 0 is kept even when it does not fit, so there is at least one candidate standing last
      // for `best` to return. It holds no codes of its own, but its reading of the stated codes
      // can still be compared.
      if (!fits && gap > 0) break;
      candidates_.push_back({Extra::last, gap, static_cast<uint32_t>(after + gap), fits});
    }
    last_count_ = candidates_.size();
    // Here only runs that fit are added, so this side may stay empty. With 94 extra glyphs and 100
    // codes before the table, gaps 0 to 6 fit, and the runs start at ordinals 6 down to 0.
    for (size_t gap = 0; gap <= kMaxGap && gap + extra_ <= before; ++gap)
      candidates_.push_back(
          {Extra::first, gap, static_cast<uint32_t>(before - gap - extra_), true});
  }

  Placement placement(const Candidate& c) const {
    return {c.where, c.fits ? blocks_of(c.first, extra_, unicode_) : std::vector<Block>{}, c.gap};
  }

  // Where the table puts a code's glyph (the first block holding it), or kNone.
  uint64_t stated(uint16_t code) {
    // Misses are stored as well, so the table is walked once per code. The offsets are the table's
    // own; `glyph` adds the shift for a block in front.
    auto it = stated_.find(code);
    if (it != stated_.end()) return it->second;
    uint64_t at = kNone;
    for (const TableEntry& e : r_.table) {
      std::optional<Block> held = r_.held_block(e);
      if (held && code >= held->first && code <= held->last) {
        at = e.offset + static_cast<uint64_t>(code - held->first) * size_;
        break;
      }
    }
    return stated_.emplace(code, at).first->second;
  }

  // The file's code of a code point (0 when it has none): the code point itself, or its
  // Shift-JIS code, each looked up once.
  uint16_t code_of(uint32_t point) {
    if (unicode_) return point <= 0xFFFF ? static_cast<uint16_t>(point) : 0;
    auto it = sjis_.find(point);
    if (it == sjis_.end()) it = sjis_.emplace(point, codes_.to_sjis(point)).first;
    return it->second;
  }

  // A code point the measures look at: its code in the file, and where the table puts it.
  struct Point {
    uint32_t point;
    uint16_t code = 0;
    bool valid = false;
    uint32_t ordinal = 0;
    uint64_t stated = kNone;
  };

  Point point_of(uint32_t point) {
    Point p{point};
    p.code = code_of(point);
    // Code 0 means that there is no code, except for code point 0 itself.
    p.valid = (p.code || !point) && is_code(p.code, unicode_);
    if (p.valid) {
      p.ordinal = rank(p.code, unicode_);
      p.stated = stated(p.code);
    }
    return p;
  }

  // The glyph of a point under a candidate; nullptr when it holds none.
  const std::string* glyph(const Candidate& c, const Point& p) {
    if (!p.valid) return nullptr;
    const bool missing = c.fits && p.ordinal >= c.first && p.ordinal < c.first + extra_;
    // The tests follow the rule that the first block holding a code wins: a missing block in front
    // is asked before the table, one at the end after it. In front it also pushes the stated
    // glyphs back: with 10 extra glyphs of 32 bytes, one stated at offset 1000 is read at 1320.
    uint64_t at = kNone;
    if (c.where == Extra::first)
      at = missing             ? r_.glyphs_at + uint64_t{p.ordinal - c.first} * size_
           : p.stated == kNone ? kNone
                               : p.stated + extra_ * size_;
    else
      at = p.stated != kNone ? p.stated
           : missing         ? r_.expected_size + uint64_t{p.ordinal - c.first} * size_
                             : kNone;
    if (at == kNone) return nullptr;
    auto it = glyphs_.find(at);
    if (it == glyphs_.end()) {
      // A failed read is stored as an empty string, so it is not tried again and counts as no
      // glyph. The pointer returned stays valid while the map grows, as unordered_map does not
      // move its elements; `measure` holds several at once.
      std::string g(size_, '\0');
      if (!source_.read(at, size_, g.data())) g.clear();
      it = glyphs_.emplace(at, std::move(g)).first;
    }
    return it->second.empty() ? nullptr : &it->second;
  }

  void measure() {
    const size_t n = candidates_.size();
    // At most four things count here, three spaces and the full block, and a strong verdict needs
    // two of them on both sides.
    anchors_ = {"spaces blank, the full block full",
                1,
                0.5,
                0.6,
                std::vector<double>(n),
                std::vector<size_t>(n)};
    alike_ = {"characters that look alike drawn alike",
              3,
              0.2,
              0.35,
              std::vector<double>(n),
              std::vector<size_t>(n)};
    matching_ = {"glyphs like the reference font's",
                 16,
                 0.08,
                 0.15,
                 std::vector<double>(n),
                 std::vector<size_t>(n)};
    // Every point once: where the table puts it does not depend on the candidate.
    std::vector<Point> spaces;
    for (uint32_t space : {0x20u, 0xA0u, 0x3000u}) spaces.push_back(point_of(space));
    const Point full = point_of(0x2588);
    std::vector<std::vector<Point>> groups;
    for (const auto& group : kLookAlikes) {
      groups.emplace_back();
      for (uint16_t point : group)
        if (point) groups.back().push_back(point_of(point));
    }
    std::vector<std::pair<Point, Shape>> sample;
    for (const auto& [point, shape] : reference_sample())
      sample.emplace_back(point_of(point), shape);
    std::vector<const std::string*> alike;
    for (size_t i = 0; i < n; ++i) {
      const Candidate& c = candidates_[i];
      for (const Point& space : spaces)
        if (const std::string* g = glyph(c, space)) {
          // Adds 1 or 0, so the mean is the share of anchors that look as they should.
          anchors_.sum[i] += blank(*g);
          ++anchors_.count[i];
        }
      if (const std::string* g = glyph(c, full)) {
        anchors_.sum[i] += solid(*g, r_.width, r_.height);
        ++anchors_.count[i];
      }
      for (const std::vector<Point>& group : groups) {
        alike.clear();
        for (const Point& p : group) alike.push_back(glyph(c, p));
        for (size_t a = 0; a < alike.size(); ++a)
          for (size_t b = a + 1; b < alike.size(); ++b) {
            // A pair with one blank glyph stays in and adds an overlap of 0, which tells against
            // the candidate. A group of four characters, all found, gives six pairs.
            if (!alike[a] || !alike[b] || (blank(*alike[a]) && blank(*alike[b]))) continue;
            alike_.sum[i] += overlap(*alike[a], *alike[b]);
            ++alike_.count[i];
          }
      }
      for (const auto& [p, shape] : sample) {
        const std::string* g = glyph(c, p);
        if (!g) continue;
        std::optional<Shape> own = shape_of(*g, r_.width, r_.height);
        // A blank glyph where the reference font draws something scores 0 instead of being left
        // out, so a candidate is marked down for it.
        matching_.sum[i] += own ? likeness(*own, shape) : 0.0;
        ++matching_.count[i];
      }
    }
  }

  // Characters of the file that the reference font draws: spread over every code some
  // candidate holds.
  std::vector<std::pair<uint32_t, Shape>> reference_sample() {
    std::vector<std::pair<uint32_t, Shape>> sample;
    // Without a reference font matching_ counts nothing and so cannot speak; `weigh` relies on
    // this when it asks reference_ for its name.
    if (!reference_) return sample;
    std::vector<bool> any(65536, false);
    for (const TableEntry& e : r_.table)
      if (std::optional<Block> b = r_.held_block(e))
        std::fill(any.begin() + b->first, any.begin() + b->last + 1, true);
    // The codes of all candidates go into one set, so every candidate is tested on the same
    // sample; a character that a candidate does not hold is left out of its count.
    for (const Candidate& k : candidates_)
      for (uint32_t o = k.first; k.fits && o < k.first + extra_; ++o)
        any[code_at(o, unicode_)] = true;
    std::vector<uint16_t> held;
    // The counter is wider than a code: a 16-bit one would wrap after FFFFh and the loop would not
    // end.
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
      if (any[c]) held.push_back(static_cast<uint16_t>(c));
    const size_t asked = std::min<size_t>(held.size(), kReferenceSample * 3);
    for (size_t k = 0; k < asked && sample.size() < kReferenceSample; ++k) {
      const uint16_t code = held[k * held.size() / asked];
      const uint32_t point = unicode_ ? code : codes_.from_sjis(code);
      // Control codes and blanks have no shape to compare; the three spaces are judged by
      // anchors_.
      if (point <= 0x20 || point == 0x7F || point == 0xA0 || point == 0x3000) continue;
      std::string pattern;
      int w = 0, h = 0;
      if (!reference_->glyph(point, pattern, w, h)) continue;
      if (std::optional<Shape> shape = shape_of(pattern, w, h)) sample.emplace_back(point, *shape);
    }
    return sample;
  }

  // A measure with fewer things than its `least` adds nothing, so the sum lies between 0 and 3.
  double total(size_t i) const {
    double t = 0;
    for (const Measure* m : {&anchors_, &alike_, &matching_})
      if (m->count[i] >= m->least) t += m->mean(i);
    return t;
  }

  // The best candidate of a range, by the sum of the means; ties go to the lower gap.
  size_t best(size_t from, size_t to) const {
    // The range must not be empty, as `from` is returned untested. The margin of 1e-9 keeps a
    // rounding error from beating a lower gap.
    size_t chosen = from;
    for (size_t i = from + 1; i < to; ++i)
      if (total(i) > total(chosen) + 1e-9) chosen = i;
    return chosen;
  }

  // How strongly the measures speak for candidate a over b, with a line for each that speaks.
  Strength weigh(size_t a, size_t b, std::vector<std::string>& lines, bool& a_wins) const {
    size_t for_a = 0, for_b = 0, strong = 0;
    for (const Measure* m : {&anchors_, &alike_, &matching_}) {
      Comparison cmp = compare(*m, a, b);
      if (cmp.verdict == Verdict::none) continue;
      (cmp.verdict == Verdict::a ? for_a : for_b) += 1;
      strong += cmp.strong;
      const size_t win = cmp.verdict == Verdict::a ? a : b, lose = win == a ? b : a;
      lines.push_back(std::string(m->what) + ": " + percent(m->mean(win)) + " of " +
                      std::to_string(m->count[win]) + " " + describe(win) + ", " +
                      percent(m->mean(lose)) + " " + describe(lose) +
                      (m == &matching_ ? " (" + reference_->name() + ")" : ""));
    }
    // Has a meaning only when the result is not `none`: it is also true when the measures
    // contradict each other.
    a_wins = for_a > 0;
    if ((for_a && for_b) || (!for_a && !for_b)) return Strength::none;
    // Only measures that agree get this far. Spaces at 100% against 0%, two or more on both sides,
    // are strong alone and decisive once a second measure joins in; two measures without a strong
    // difference are strong, a single one is weak.
    const size_t speaking = for_a + for_b;
    if (speaking >= 2 && strong) return Strength::decisive;
    return strong || speaking >= 2 ? Strength::strong : Strength::weak;
  }

  std::string describe(size_t i) const {
    const Placement p = placement(candidates_[i]);
    std::string text = p.where == Extra::first ? "with them before the first block"
                                               : "with them after the last block";
    if (!p.blocks.empty()) text += " as " + codes_text(p, unicode_);
    return text;
  }

  void decide(Weighing& w) {
    const size_t n = candidates_.size();
    size_t chosen = best(0, last_count_);
    std::vector<std::string> lines;
    // Stands when no run fits before the first block: the last placement is then taken without
    // weighing. Otherwise `weigh` replaces it.
    Strength strength = Strength::strong;
    if (last_count_ == n) {
      lines.push_back("no run of " + count_of(extra_, "code", "codes") +
                      " fits before the first block");
    } else {
      const size_t first = best(last_count_, n);
      bool first_wins = false;
      // Each side is represented by its best run. `first` is passed as side a, so first_wins
      // speaks for it.
      strength = weigh(first, chosen, lines, first_wins);
      if (first_wins) chosen = first;
    }
    // Within the placement, the run next to the stated blocks unless the evidence moves it.
    const size_t next_to = chosen < last_count_ ? 0 : last_count_;
    if (chosen != next_to) {
      std::vector<std::string> gap_lines;
      bool moved = false;

      // The best total may lead by very little, so leaving gap 0 takes strong evidence that does
      // not conflict; otherwise the adjacent run is restored. The comparison needs the values of
      // Strength to rise from none to decisive.
      if (weigh(chosen, next_to, gap_lines, moved) >= Strength::strong && moved)
        for (const std::string& line : gap_lines) lines.push_back("the codes: " + line);
      else
        chosen = next_to;
    }
    w.evidence = std::move(lines);
    w.strength = strength;
    // `favoured` stays unset on this path, whichever candidate was chosen above.
    if (strength == Strength::none) {
      w.summary = count_of(extra_, "glyph", "glyphs") +
                  " with no table entry may stand before the first block or after the last; "
                  "the evidence does not decide" +
                  (w.evidence.empty() ? " (nothing tells them apart)" : " (it conflicts)");
      return;
    }
    w.favoured = placement(candidates_[chosen]);
    w.summary = "the evidence " + std::string(strength_name(strength)) + " puts the " +
                count_of(extra_, "glyph", "glyphs") + " with no table entry " +
                (w.favoured->where == Extra::first ? "before the first block" : "after the last") +
                (w.favoured->blocks.empty() ? "" : ", as " + codes_text(*w.favoured, unicode_));
  }

  const Reading& r_;
  const Source& source_;
  UnicodeCodes& codes_;
  ReferenceGlyphs* reference_;
  const size_t size_;
  const bool unicode_;
  size_t extra_ = 0;
  std::unordered_map<uint16_t, uint64_t> stated_;  // codes' glyphs as the table places them
  std::vector<Candidate> candidates_;
  size_t last_count_ = 0;  // candidates_[0, last_count_) stand last, the rest first
  std::unordered_map<uint64_t, std::string> glyphs_;
  std::unordered_map<uint32_t, uint16_t> sjis_;
  Measure anchors_, alike_, matching_;
};

}  // namespace

const char* extra_name(Extra where) {
  return where == Extra::first ? "first" : "last";
}

// The last three are worded to fit the summary in `decide`, "the evidence ... puts the"; `none`
// has returned before that sentence is built.
const char* strength_name(Strength strength) {
  switch (strength) {
    case Strength::none:
      return "does not decide";
    case Strength::weak:
      return "weakly";
    case Strength::strong:
      return "strongly";
    case Strength::decisive:
      return "decisively";
  }
  return "";
}

// Only the outer ends are named: the Shift-JIS blocks 817E and 8180 read "817E-8180", although
// 817F is not among the codes.
std::string codes_text(const Placement& p, bool unicode) {
  if (p.blocks.empty()) return "";
  const char* prefix = unicode ? "U+" : "";
  return prefix + hex(p.blocks.front().first, 4) + "-" + prefix + hex(p.blocks.back().last, 4);
}

Weighing weigh_missing_block(const Reading& reading, const Source& source, UnicodeCodes& codes,
                             ReferenceGlyphs* reference) {
  return Weigher(reading, source, codes, reference).run();
}

// Takes the side from the caller and weighs no evidence. Given codes must match the number of
// extra glyphs exactly; without them the run adjacent to the table is used.
result::Result<Placement, PlacementError> placement_at(const Reading& r, Extra where,
                                                       const std::optional<Block>& given) {
  using result::error;
  const size_t size = r.glyph_size();
  if (!r.double_byte() || size == 0 || r.size <= r.expected_size || r.table.empty() ||
      (r.size - r.expected_size) % size != 0)
    return error(PlacementError::no_extra_glyphs,
                 "the file holds no whole glyphs past its table's");
  const size_t extra = static_cast<size_t>((r.size - r.expected_size) / size);
  std::vector<uint16_t> codes;
  if (given) {
    // Values outside the coding are skipped: in Shift-JIS 8170h-8185h holds 21 codes, not 22, as
    // 817Fh is none. A block that ends before it starts gives no codes and fails the count below.
    // The 32-bit counter lets a block end at FFFFh.
    for (uint32_t c = given->first; c <= given->last; ++c)
      if (is_code(c, r.unicode_codes)) codes.push_back(static_cast<uint16_t>(c));
    if (codes.size() != extra)
      return error(PlacementError::codes_mismatch,
                   hex(given->first, 4) + "-" + hex(given->last, 4) + " holds " +
                       count_of(codes.size(), "code", "codes") + ", and the file " +
                       count_of(extra, "glyph", "glyphs") + " past its table's");
  } else {
    const Block& head = r.table.front().block;
    const Block& tail = r.table.back().block;
    const bool unicode = r.unicode_codes;
    const uint32_t before = rank(std::min(head.first, head.last), unicode);
    const uint32_t after = rank(uint32_t{std::max(tail.first, tail.last)} + 1, unicode);
    // Wraps when fewer than `extra` codes lie before the table; the test on the next line keeps
    // such a value from being used.
    const uint32_t from = where == Extra::first ? before - static_cast<uint32_t>(extra) : after;
    if (where == Extra::first ? before >= extra : after + extra <= code_count(unicode))
      for (uint32_t o = from; o < from + extra; ++o) codes.push_back(code_at(o, unicode));
    // `extra` is at least 1 here, so an empty list means that the run did not fit.
    if (codes.empty())
      return error(PlacementError::no_room,
                   "no run of " + count_of(extra, "code", "codes") + " fits " +
                       (where == Extra::first ? "before the first block" : "after the last"));
  }
  return Placement{where, runs_of(codes), 0};
}

Reading with_missing_block(const Reading& r, const Placement& p) {
  Reading out = r;
  const size_t size = r.glyph_size();
  size_t count = 0;
  for (const Block& b : p.blocks) count += b.size();
  std::vector<TableEntry> missing;
  // A block in front takes over the place where the glyph data starts; one at the end starts where
  // the table's glyphs stop.
  uint64_t at = p.where == Extra::first ? r.glyphs_at : r.expected_size;
  for (const Block& b : p.blocks) {
    missing.push_back({b, at});
    at += b.size() * size;
  }
  if (p.where == Extra::first) {
    // Has to come before the insertion: the new entries already carry their final offsets and must
    // not be shifted with the old ones.
    for (TableEntry& e : out.table) e.offset += count * size;
    out.table.insert(out.table.begin(), missing.begin(), missing.end());
  } else {
    out.table.insert(out.table.end(), missing.begin(), missing.end());
  }
  out.glyph_count += count;
  // A placement that takes in all the extra glyphs brings this up to the file's size, so the fault
  // for trailing data no longer applies; the other faults are kept.
  out.expected_size += count * size;
  std::erase_if(out.faults, [](const Fault& f) { return f.kind == FaultKind::trailing_data; });
  return out;
}

}  // namespace fontx
