#include "fontx/missing_block.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "codes/sjis.h"
#include "codes/unicode.h"
#include "fontx/unicode_blocks.h"

namespace fontx {

namespace {

// The glyphs past the table's are read at once up to this many bytes.
constexpr size_t kMissingRead = size_t{16} << 20;
// Characters compared with the reference font, at most.
constexpr size_t kReferenceSample = 192;
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

bool is_code(uint32_t code, bool unicode) {
  return code <= 0xFFFF && (unicode || codes::is_shift_jis_code(static_cast<uint16_t>(code)));
}

// The codes of a coding in order, by their ordinal: every 16-bit value in Unicode; in
// Shift-JIS every code of the code space.
constexpr codes::ShiftJisRange kShiftJisCodes;

uint32_t code_count(bool unicode) {
  return unicode ? 0x10000 : kShiftJisCodes.size();
}

// How many codes of the coding come before `code` (any value up to 10000h).
uint32_t rank(uint32_t code, bool unicode) {
  return unicode ? std::min<uint32_t>(code, 0x10000) : kShiftJisCodes.rank(code);
}

uint16_t code_at(uint32_t ordinal, bool unicode) {
  return unicode ? static_cast<uint16_t>(ordinal) : kShiftJisCodes.code_at(ordinal);
}

// The blocks of the codes with ordinals [from, from + count): the codes run on unbroken to the
// end of the coding in Unicode, in Shift-JIS to the end of the trail bytes 40h..7Eh or 80h..FCh
// of a lead byte.
std::vector<Block> blocks_of(uint32_t from, size_t count, bool unicode) {
  std::vector<Block> blocks;
  const auto to = static_cast<uint32_t>(from + count);
  for (uint32_t o = from; o < to;) {
    uint32_t end = to;
    if (!unicode) {
      const uint16_t code = code_at(o, unicode);
      const uint32_t last = (code & 0xFF00u) | ((code & 0xFFu) <= 0x7E ? 0x7Eu : 0xFCu);
      end = std::min(to, rank(last + 1, unicode));
    }
    blocks.push_back({code_at(o, unicode), code_at(end - 1, unicode)});
    o = end;
  }
  return blocks;
}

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

// A filled box as tall as the cell: the full block. Every row then holds the same one run of
// dots, which the first row shows; the rows are compared as bytes, the bits past the width
// masked.
bool solid(std::string_view glyph, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  const int stride = (width + 7) / 8;
  int left = -1, right = -1;
  for (int x = 0; x < width; ++x)
    if (dot(glyph, stride, x, 0)) {
      if (left < 0) left = x;
      right = x;
    }
  if (left < 0) return false;
  for (int x = left; x <= right; ++x)
    if (!dot(glyph, stride, x, 0)) return false;
  const auto pad = static_cast<uint8_t>(0xFF << (stride * 8 - width));
  for (int y = 1; y < height; ++y)
    for (int i = 0; i < stride; ++i) {
      const uint8_t mask = i + 1 < stride ? 0xFF : pad;
      const auto a = static_cast<uint8_t>(glyph[static_cast<size_t>(i)]),
                 b = static_cast<uint8_t>(glyph[static_cast<size_t>(y * stride + i)]);
      if ((a ^ b) & mask) return false;
    }
  return true;
}

// The dots of eight bytes (std::popcount is a library call where the machine's instruction is
// not assumed).
size_t dots_in(uint64_t x) {
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

// The eight bytes of a glyph from i, those past its end none.
uint64_t word_at(std::string_view glyph, size_t i) {
  uint64_t x = 0;
  if (i + 8 <= glyph.size())
    std::memcpy(&x, glyph.data() + i, 8);
  else
    for (size_t j = i; j < glyph.size(); ++j)
      x |= uint64_t{static_cast<uint8_t>(glyph[j])} << (8 * (j - i));
  return x;
}

size_t dots_in(std::string_view glyph) {
  size_t dots = 0;
  for (size_t i = 0; i < glyph.size(); i += 8) dots += dots_in(word_at(glyph, i));
  return dots;
}

// A glyph (no data when there is none), whether it is blank, and its dots, counted once: the
// same glyph is compared under many runs of codes.
struct Seen {
  std::string_view glyph;
  bool blank = false;
  size_t dots = 0;
};
Seen seen_of(std::string_view glyph) {
  const size_t dots = glyph.data() ? dots_in(glyph) : 0;
  return {glyph, glyph.data() && dots == 0, dots};
}

// Dots in common over dots in all, of two glyphs of one font (as many bytes): the dots in all
// are those of each less those in common.
double overlap(const Seen& a, const Seen& b) {
  size_t both = 0;
  for (size_t i = 0; i < a.glyph.size(); i += 8)
    both += dots_in(word_at(a.glyph, i) & word_at(b.glyph, i));
  const size_t all = a.dots + b.dots - both;
  return all ? static_cast<double>(both) / static_cast<double>(all) : 1.0;
}

// The share of a glyph's dots in each cell of a 6 x 6 grid laid over its dots' bounding box:
// glyphs of any size and position compare.
constexpr int kGrid = 6;
using Shape = std::array<double, kGrid * kGrid>;
std::optional<Shape> shape_of(std::string_view glyph, int width, int height) {
  const int stride = (width + 7) / 8;
  if (glyph.size() < static_cast<size_t>(stride * height)) return std::nullopt;
  const auto [left, right, top, bottom] = ink_box(glyph, stride, width, height);
  if (right < 0) return std::nullopt;
  Shape shape{};
  double dots = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (dot(glyph, stride, x, y)) {
        const int gx = (x - left) * kGrid / (right - left + 1),
                  gy = (y - top) * kGrid / (bottom - top + 1);
        shape[static_cast<size_t>(gy * kGrid + gx)] += 1;
        ++dots;
      }
  for (double& v : shape) v /= dots;
  return shape;
}

// How two shapes vary alike: the correlation of their cells, 0 where they do not. Dense glyphs
// (kanji) share most of any grid's dots; how the dots differ from cell to cell tells them apart.
double likeness(const Shape& a, const Shape& b) {
  const double n = static_cast<double>(a.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < a.size(); ++i) ma += a[i] / n, mb += b[i] / n;
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? std::max(0.0, ab / std::sqrt(aa * bb)) : 0.0;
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

// The kinds of evidence, each weighed for every placement.
enum Kind : size_t { kAnchors, kAlike, kMatching, kKinds };

struct Spec {
  const char* what;
  size_t least;     // things needed before it speaks
  double speaks;    // a difference of the means this large speaks for one placement
  double strongly;  // and this large, over twice `least` things, speaks strongly
};
constexpr std::array<Spec, kKinds> kSpecs = {{
    {"spaces blank, the full block full", 1, 0.5, 0.6},
    {"characters that look alike drawn alike", 3, 0.2, 0.35},
    {"glyphs like the reference font's", 16, 0.08, 0.15},
}};
// The mean of a kind of evidence a wrong run of codes has: what a run that holds none of its
// things counts as beside one that does (unlike glyphs share a fifth of their dots, and their
// shapes correlate by about as much). The reference's is measured over the runs weighed where
// enough of them have its glyphs.
constexpr std::array<double, kKinds> kChance = {0.5, 0.3, 0.15};
// Runs of codes that must have reference glyphs before their median stands for chance.
constexpr size_t kChanceRuns = 8;
// The missing glyphs compared with the reference font under every run of codes, at most.
constexpr size_t kRunSample = 48;

struct Tally {
  double sum = 0;
  size_t count = 0;
  void add(double v) {
    sum += v;
    ++count;
  }
};
using Tallies = std::array<Tally, kKinds>;

// A placement of the missing block: on a side, its codes the ordinals [first, first + extra),
// or no codes (`fits` false) where no run of them is left.
struct Candidate {
  Extra where;
  uint32_t first = 0;
  bool fits = false;
  Tallies run{};  // the evidence of the codes it holds
};

// A kind's figure for a placement: its mean, over how many things; `known` false when too few.
struct Figure {
  double mean = 0;
  size_t count = 0;
  bool known = false;
};

struct Verdict {
  int winner = 0;  // 1: the first placement, -1: the second, 0: the kind does not speak
  bool strong = false;
};

std::string percent(double v) {
  return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

size_t side_of(Extra where) {
  return static_cast<size_t>(where);
}

// The spaces and full block, and the look-alikes, of the runs of codes that hold any of them,
// by the run's position: the others hold none, and there are many more of them.
class RunEvidence {
 public:
  RunEvidence() = default;
  // ranges: [first, last] of positions, in any order.
  explicit RunEvidence(std::vector<std::pair<size_t, size_t>> ranges) {
    std::sort(ranges.begin(), ranges.end());
    size_t held = 0;
    for (const auto& [first, last] : ranges)
      if (!spans_.empty() && first <= spans_.back().last + 1) {
        const size_t more = last > spans_.back().last ? last - spans_.back().last : 0;
        spans_.back().last += more;
        held += more;
      } else {
        spans_.push_back({first, last, held});
        held += last - first + 1;
      }
    tallies_.assign(held, {});
  }

  // The tallies of a position that one of the ranges holds.
  std::array<Tally, 2>& at(size_t pos) {
    if (cursor_ >= spans_.size() || pos < spans_[cursor_].first || pos > spans_[cursor_].last)
      cursor_ = span_of(pos);
    return tallies_[spans_[cursor_].at + (pos - spans_[cursor_].first)];
  }

  // The tallies of a position, or nullptr where no range holds it.
  const std::array<Tally, 2>* find(size_t pos) const {
    const size_t i = span_of(pos);
    if (i == spans_.size() || pos < spans_[i].first) return nullptr;
    return &tallies_[spans_[i].at + (pos - spans_[i].first)];
  }

  // The first position from pos that a range holds, or end.
  size_t next_from(size_t pos, size_t end) const {
    const size_t i = span_of(pos);
    if (i == spans_.size()) return end;
    return std::max(pos, spans_[i].first);
  }

 private:
  struct Span {
    size_t first, last, at;  // positions [first, last], their tallies from at
  };
  // The first span that does not end before pos.
  size_t span_of(size_t pos) const {
    return static_cast<size_t>(
        std::lower_bound(spans_.begin(), spans_.end(), pos,
                         [](const Span& s, size_t p) { return s.last < p; }) -
        spans_.begin());
  }

  std::vector<Span> spans_;
  std::vector<std::array<Tally, 2>> tallies_;
  size_t cursor_ = 0;
};

class Weigher {
 public:
  Weigher(const Reading& r, const Source& source, codes::UnicodeCodes& codes,
          ReferenceGlyphs* reference)
      : r_(r),
        source_(source),
        codes_(codes),
        reference_(reference),
        size_(r.glyph_size()),
        unicode_(r.unicode_codes),
        total_(code_count(r.unicode_codes)) {}

  Weighing run() {
    Weighing w;
    if (!r_.double_byte() || !r_.holds_glyphs() || r_.size <= r_.expected_size ||
        r_.table.empty() || r_.has(FaultKind::table_truncated))
      return w;
    extra_ = static_cast<size_t>((r_.size - r_.expected_size) / size_);
    if (extra_ == 0 || (r_.size - r_.expected_size) % size_ != 0) return w;
    w.extra = extra_;
    find_held();
    make_starts();
    measure();
    decide(w);
    return w;
  }

 private:
  // The ordinals of the codes the stated blocks hold, as runs: a file's table is small, the
  // codes of the coding many.
  void find_held() {
    for (const TableEntry& e : r_.table)
      if (std::optional<Block> b = r_.held_block(e)) {
        const uint32_t from = rank(b->first, unicode_), to = rank(uint32_t{b->last} + 1, unicode_);
        if (from < to) held_.push_back({from, to});
      }
    std::sort(held_.begin(), held_.end());
    size_t merged = 0;
    for (const Held& h : held_)
      if (merged && h.from <= held_[merged - 1].to)
        held_[merged - 1].to = std::max(held_[merged - 1].to, h.to);
      else
        held_[merged++] = h;
    held_.resize(merged);
    uint32_t below = 0;
    for (Held& h : held_) {
      h.below = below;
      below += h.to - h.from;
    }
    lowest_ = held_.empty() ? 0 : held_.front().from;
    highest_ = held_.empty() ? 0 : held_.back().to;
  }

  // The held ordinals below o.
  uint32_t held_below(uint32_t o) const {
    auto it = std::upper_bound(held_.begin(), held_.end(), o,
                               [](uint32_t v, const Held& h) { return v < h.from; });
    if (it == held_.begin()) return 0;
    --it;
    return it->below + std::min(o, it->to) - it->from;
  }

  // The held ordinal that n held ordinals come before.
  uint32_t nth_held(uint32_t n) const {
    auto it = std::upper_bound(held_.begin(), held_.end(), n,
                               [](uint32_t v, const Held& h) { return v < h.below; });
    --it;
    return it->from + (n - it->below);
  }

  bool free_run(uint32_t first) const {
    return first + extra_ <= total_ &&
           held_below(static_cast<uint32_t>(first + extra_)) == held_below(first);
  }

  // Where every run of codes the glyphs may hold starts, nearest the stated blocks first: below
  // the lowest code held (lowest_ - extra_ down to 0), above the highest (highest_ up to the
  // last that fits), and in a Unicode-coded file each run from the start of a block of the
  // standard that the stated blocks leave room for.
  void make_starts() {
    below_ = lowest_ >= extra_ ? lowest_ - extra_ + 1 : 0;
    above_ = highest_ + extra_ <= total_ ? total_ - extra_ - highest_ + 1 : 0;
    if (unicode_)
      for (uint16_t b : unicode_block_starts())
        if (b > lowest_ && b < highest_ && free_run(b)) block_starts_.push_back(b);
  }

  size_t runs() const { return below_ + above_ + block_starts_.size(); }

  // Where the run at a position of the order above starts.
  uint32_t start(size_t k) const {
    if (k < below_) return static_cast<uint32_t>(lowest_ - extra_ - k);
    if (k < below_ + above_) return static_cast<uint32_t>(highest_ + (k - below_));
    return block_starts_[k - below_ - above_];
  }

  // Calls f(first, last, start of first, step) for each range of positions (in the order of
  // start) of the runs of codes that hold the ordinals [low, high]: the runs there start at
  // start of first, then step by step.
  template <typename F>
  void each_range_holding(uint32_t low, uint32_t high, F f) const {
    const uint32_t from = high + 1 >= extra_ ? static_cast<uint32_t>(high + 1 - extra_) : 0;
    const uint32_t to = low;
    if (from > to) return;
    if (below_) {
      const uint32_t top = start(0);  // the below run's starts are top, top - 1, ..., 0
      const uint32_t hi = std::min(to, top);
      if (from <= hi) f(size_t{top - hi}, size_t{top - from}, hi, -1);
    }
    if (above_) {
      const uint32_t last = start(below_ + above_ - 1);
      const uint32_t lo = std::max(from, highest_), hi = std::min(to, last);
      if (lo <= hi) f(below_ + (lo - highest_), below_ + (hi - highest_), lo, 1);
    }
    for (size_t k = below_ + above_; k < runs(); ++k)
      if (start(k) >= from && start(k) <= to) f(k, k, start(k), 0);
  }

  // Calls f(its tallies in out, start) for each run of codes that holds the ordinals [low, high]:
  // out holds every range of a point's runs, and so the tallies of a range together.
  template <typename F>
  void each_run_holding(uint32_t low, uint32_t high, RunEvidence& out, F f) const {
    each_range_holding(low, high, [&](size_t first, size_t last, uint32_t s, int step) {
      std::array<Tally, 2>* tallies = &out.at(first);
      for (size_t k = first; k <= last; ++k, s += static_cast<uint32_t>(step))
        f(tallies[k - first], s);
    });
  }

  // The i-th glyph past the table's on a side, with whether it is blank.
  Seen missing_seen(Extra where, size_t i) {
    const size_t side = side_of(where);
    // Where they were read at once, each is seen once.
    if (i < missing_seen_[side].size()) return missing_seen_[side][i];
    return seen_of(missing_glyph(where, i));
  }

  // The spaces and the full block (kAnchors), and the pairs of look-alikes (kAlike), that each
  // run of codes holds, by its position: each point once for every run holding it.
  void run_evidence(Extra where, size_t anchors, RunEvidence& out) {
    const size_t side = side_of(where);
    auto free = [&](size_t i) { return points_[i].valid && points_[i].stated == kNone; };
    std::vector<std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < points_.size(); ++i)
      if (free(i))
        each_range_holding(
            points_[i].ordinal, points_[i].ordinal,
            [&](size_t first, size_t last, uint32_t, int) { ranges.emplace_back(first, last); });
    out = RunEvidence(std::move(ranges));
    for (size_t a = 0; a < anchors; ++a) {
      if (!free(a)) continue;
      const uint32_t o = points_[a].ordinal;
      each_run_holding(o, o, out, [&](std::array<Tally, 2>& t, uint32_t s) {
        const Seen g = missing_seen(where, o - s);
        if (g.glyph.data())
          t[0].add(a + 1 < anchors ? g.blank : solid(g.glyph, r_.width, r_.height));
      });
    }
    for (const std::vector<size_t>& group : groups_)
      for (size_t a = 0; a < group.size(); ++a)
        for (size_t b = a + 1; b < group.size(); ++b) {
          const bool fa = free(group[a]), fb = free(group[b]);
          if (!fa && !fb) continue;
          const size_t f = fa ? group[a] : group[b], other = fa ? group[b] : group[a];
          const uint32_t o = points_[f].ordinal;
          const Seen stated = stated_seen_[side][other];
          if (!(fa && fb) && !stated.glyph.data()) continue;
          // Both free: only the runs that hold both compare them.
          const uint32_t p = fa && fb ? points_[other].ordinal : o;
          each_run_holding(std::min(o, p), std::max(o, p), out,
                           [&](std::array<Tally, 2>& t, uint32_t s) {
                             const Seen x = missing_seen(where, o - s);
                             const Seen y = fa && fb ? missing_seen(where, p - s) : stated;
                             if (!x.glyph.data() || !y.glyph.data() || (x.blank && y.blank)) return;
                             t[1].add(overlap(x, y));
                           });
        }
  }

  Placement placement(const Candidate& c) const {
    return {c.where, c.fits ? blocks_of(c.first, extra_, unicode_) : std::vector<Block>{}};
  }

  // Where the table puts a code's glyph (the first block holding it), or kNone.
  uint64_t stated(uint16_t code) const {
    for (const TableEntry& e : r_.table) {
      std::optional<Block> held = r_.held_block(e);
      if (held && code >= held->first && code <= held->last)
        return e.offset + static_cast<uint64_t>(code - held->first) * size_;
    }
    return kNone;
  }

  // A code point the measures look at: its code in the file, and where the table puts it.
  struct Point {
    uint32_t point;
    bool valid = false;
    uint32_t ordinal = 0;
    uint64_t stated = kNone;
  };

  Point point_of(uint32_t point) {
    Point p{point};
    const uint16_t code =
        unicode_ ? (point <= 0xFFFF ? static_cast<uint16_t>(point) : 0) : codes_.to_sjis(point);
    p.valid = (code || !point) && is_code(code, unicode_);
    if (p.valid) {
      p.ordinal = rank(code, unicode_);
      p.stated = stated(code);
    }
    return p;
  }

  // The glyph at an offset, read once; none (no data) when it cannot be read.
  std::string_view glyph_at(uint64_t at) {
    if (at == kNone) return {};
    auto it = glyphs_.find(at);
    if (it == glyphs_.end()) {
      std::string g(size_, '\0');
      if (!source_.read(at, size_, g.data())) g.clear();
      it = glyphs_.emplace(at, std::move(g)).first;
    }
    return it->second.empty() ? std::string_view() : std::string_view(it->second);
  }

  // The i-th glyph past the table's with the glyphs on a side: the run read at once where it
  // is not large.
  std::string_view missing_glyph(Extra where, size_t i) {
    std::optional<std::string>& all = missing_[side_of(where)];
    if (!all && extra_ * size_ <= kMissingRead) {
      all.emplace(extra_ * size_, '\0');
      if (!source_.read(missing_at(where, 0), all->size(), all->data())) all->clear();
    }
    if (all && !all->empty()) return std::string_view(*all).substr(i * size_, size_);
    return glyph_at(missing_at(where, i));
  }

  // Where the i-th glyph past the table's stands with the glyphs on a side.
  uint64_t missing_at(Extra where, size_t i) const {
    return (where == Extra::first ? r_.glyphs_at : r_.expected_size) + uint64_t{i} * size_;
  }

  // Where a stated code's glyph stands with the missing glyphs on a side: every stated glyph
  // comes after them when they are first.
  uint64_t stated_at(Extra where, const Point& p) const {
    if (p.stated == kNone) return kNone;
    return where == Extra::first ? p.stated + extra_ * size_ : p.stated;
  }

  bool in_run(const Candidate& c, const Point& p) const {
    return c.fits && p.valid && p.ordinal >= c.first && p.ordinal < c.first + extra_;
  }

  std::string_view glyph(const Candidate& c, const Point& p) {
    if (!p.valid) return {};
    if (in_run(c, p)) return missing_glyph(c.where, p.ordinal - c.first);
    return glyph_at(stated_at(c.where, p));
  }

  // The reference's shape of the code with an ordinal, looked up once; nullptr when it has none.
  const Shape* reference_shape(uint32_t ordinal) {
    if (!reference_) return nullptr;
    if (reference_index_.empty()) reference_index_.assign(total_, -2);
    int32_t& index = reference_index_[ordinal];
    if (index == -2) {
      index = -1;
      const uint16_t code = code_at(ordinal, unicode_);
      const uint32_t point = unicode_ ? code : codes_.from_sjis(code);
      std::string pattern;
      int w = 0, h = 0;
      if (point > 0x20 && point != 0x7F && point != 0xA0 && point != 0x3000 &&
          reference_->glyph(point, pattern, w, h))
        if (std::optional<Shape> shape = shape_of(pattern, w, h)) {
          index = static_cast<int32_t>(reference_shapes_.size());
          reference_shapes_.push_back(*shape);
        }
    }
    return index >= 0 ? &reference_shapes_[static_cast<size_t>(index)] : nullptr;
  }

  void measure() {
    // Every point once: where the table puts it does not depend on the placement.
    for (uint32_t space : {0x20u, 0xA0u, 0x3000u}) points_.push_back(point_of(space));
    points_.push_back(point_of(0x2588));  // the full block
    const size_t anchors = points_.size();
    for (const auto& group : kLookAlikes) {
      std::vector<size_t> members;
      for (uint16_t point : group)
        if (point) {
          members.push_back(points_.size());
          points_.push_back(point_of(point));
        }
      groups_.push_back(std::move(members));
    }
    for (Extra where : {Extra::first, Extra::last}) {
      const size_t side = side_of(where);
      for (const Point& p : points_) {
        const std::string_view g = p.valid ? glyph_at(stated_at(where, p)) : std::string_view();
        stated_seen_[side].push_back(seen_of(g));
      }
      if (extra_ <= total_ && !missing_glyph(where, 0).empty() && missing_[side] &&
          !missing_[side]->empty())
        for (size_t i = 0; i < extra_; ++i)
          missing_seen_[side].push_back(seen_of(missing_glyph(where, i)));
    }

    for (Extra where : {Extra::first, Extra::last}) {
      Tallies& t = stated_[side_of(where)];
      const Candidate none{where};  // holds no codes: the stated blocks alone
      for (size_t i = 0; i < anchors; ++i)
        if (std::string_view g = glyph(none, points_[i]); g.data())
          t[kAnchors].add(i + 1 < anchors ? blank(g) : solid(g, r_.width, r_.height));
      for (const std::vector<size_t>& group : groups_) alike(none, group, t[kAlike]);
      for (const auto& [p, shape] : stated_sample())
        if (std::string_view g = glyph(none, p); g.data()) {
          std::optional<Shape> own = shape_of(g, r_.width, r_.height);
          t[kMatching].add(own ? likeness(*own, shape) : 0.0);
        }
    }
    std::vector<std::optional<Shape>> own[2];
    std::vector<size_t> sample[2];
    for (Extra where : {Extra::first, Extra::last})
      run_sample(where, own[side_of(where)], sample[side_of(where)]);
    // The runs whose codes hold none of the things weighed are alike: two stand for them all
    // (none of them beats another).
    RunEvidence evidence;
    for (Extra where : {Extra::first, Extra::last}) {
      const size_t side = side_of(where);
      begin_[side] = candidates_.size();
      size_t plain = 0;
      run_evidence(where, anchors, evidence);
      for (size_t k = 0; k < runs(); ++k) {
        const std::array<Tally, 2>* found = evidence.find(k);
        // Past two plain runs, only those that hold a point or match the reference count.
        if (!found && plain >= 2 && sample[side].empty()) {
          k = evidence.next_from(k, runs()) - 1;
          continue;
        }
        const uint32_t first = start(k);
        Candidate c{where, first, true};
        if (found) c.run[kAnchors] = (*found)[0], c.run[kAlike] = (*found)[1];
        for (size_t i : sample[side])
          if (const Shape* shape = reference_shape(first + static_cast<uint32_t>(i)))
            c.run[kMatching].add(likeness(*own[side][i], *shape));
        if (std::any_of(c.run.begin(), c.run.end(), [](const Tally& t) { return t.count; }) ||
            plain++ < 2)
          candidates_.push_back(c);
      }
      if (!runs()) candidates_.push_back({where});
      end_[side] = candidates_.size();
    }
    chance_ = kChance;
    std::vector<double> means;
    for (const Candidate& c : candidates_)
      if (c.run[kMatching].count >= kSpecs[kMatching].least)
        means.push_back(c.run[kMatching].sum / static_cast<double>(c.run[kMatching].count));
    if (means.size() >= kChanceRuns) {
      std::nth_element(means.begin(), means.begin() + means.size() / 2, means.end());
      chance_[kMatching] = means[means.size() / 2];
    }
  }

  Seen seen(const Candidate& c, size_t point) {
    const Point& p = points_[point];
    if (in_run(c, p)) return missing_seen(c.where, p.ordinal - c.first);
    return stated_seen_[side_of(c.where)][point];
  }

  // The pairs of a group of look-alikes drawn alike under a placement.
  void alike(const Candidate& c, const std::vector<size_t>& group, Tally& t) {
    for (size_t a = 0; a < group.size(); ++a)
      for (size_t b = a + 1; b < group.size(); ++b) {
        const Seen ga = seen(c, group[a]), gb = seen(c, group[b]);
        if (!ga.glyph.data() || !gb.glyph.data() || (ga.blank && gb.blank)) continue;
        t.add(overlap(ga, gb));
      }
  }

  // Stated characters the reference font draws, spread over the codes the stated blocks hold.
  std::vector<std::pair<Point, Shape>> stated_sample() {
    std::vector<std::pair<Point, Shape>> sample;
    if (!reference_) return sample;
    const size_t held =
        held_.empty() ? 0 : held_.back().below + held_.back().to - held_.back().from;
    const size_t asked = std::min<size_t>(held, kReferenceSample * 3);
    for (size_t k = 0; k < asked && sample.size() < kReferenceSample; ++k) {
      const uint32_t o = nth_held(static_cast<uint32_t>(k * held / asked));
      if (const Shape* shape = reference_shape(o)) {
        const uint16_t code = code_at(o, unicode_);
        Point p = point_of(unicode_ ? code : codes_.from_sjis(code));
        if (p.valid && p.ordinal == o) sample.emplace_back(p, *shape);
      }
    }
    return sample;
  }

  // The missing glyphs that every run of codes is compared with the reference by: up to
  // kRunSample of those with dots, spread over them.
  void run_sample(Extra where, std::vector<std::optional<Shape>>& shapes,
                  std::vector<size_t>& sample) {
    if (!reference_ || extra_ > total_) return;  // more glyphs than codes: no run fits
    shapes.resize(extra_);
    const size_t step = std::max<size_t>(1, extra_ / kRunSample);
    for (size_t i = 0; i < extra_ && sample.size() < kRunSample; i += step)
      if (std::string_view g = missing_glyph(where, i); g.data())
        if ((shapes[i] = shape_of(g, r_.width, r_.height))) sample.push_back(i);
  }

  // A kind's figure for a placement: of its own codes alone (`own_codes`, beside another
  // placement on the same side, whose stated glyphs are the same), where too few things count
  // as chance; or of all it holds.
  Figure figure(const Candidate& c, size_t k, bool own_codes) const {
    Tally t = c.run[k];
    if (!own_codes) {
      t.sum += stated_[side_of(c.where)][k].sum;
      t.count += stated_[side_of(c.where)][k].count;
    }
    if (t.count >= kSpecs[k].least) return {t.sum / static_cast<double>(t.count), t.count, true};
    return {own_codes ? chance_[k] : 0.0, t.count, false};
  }

  Verdict compare(size_t k, const Candidate& a, const Candidate& b) const {
    const bool same = a.where == b.where;
    const Figure fa = figure(a, k, same), fb = figure(b, k, same);
    if (!fa.known && !fb.known) return {};
    if (!same && (!fa.known || !fb.known)) return {};
    const Spec& spec = kSpecs[k];
    // Beside a run that holds none of the things, a few speak for nothing.
    if (!fa.known && fb.count < 2 * spec.least) return {};
    if (!fb.known && fa.count < 2 * spec.least) return {};
    const double d = fa.mean - fb.mean;
    if (std::abs(d) < spec.speaks) return {};
    // Strongly: the winner's figure over twice the things it needs.
    const Figure& win = d > 0 ? fa : fb;
    return {d > 0 ? 1 : -1, std::abs(d) >= spec.strongly && win.count >= 2 * spec.least};
  }

  // How strongly the evidence puts the glyphs as a rather than as b (none when b wins, or
  // nothing speaks, or the kinds conflict), with a line for each kind that speaks.
  Strength weigh(const Candidate& a, const Candidate& b,
                 std::vector<std::string>* lines = nullptr) const {
    size_t for_a = 0, for_b = 0, strong = 0;
    const bool same = a.where == b.where;
    for (size_t k = 0; k < kKinds; ++k) {
      const Verdict v = compare(k, a, b);
      if (!v.winner) continue;
      (v.winner > 0 ? for_a : for_b) += 1;
      strong += v.strong;
      if (!lines) continue;
      const Candidate &win = v.winner > 0 ? a : b, &lose = v.winner > 0 ? b : a;
      const Figure fw = figure(win, k, same), fl = figure(lose, k, same);
      auto part = [&](const Figure& f, const Candidate& c, bool count) {
        if (!f.known) return "none to compare " + describe(c);
        return percent(f.mean) + (count ? " of " + std::to_string(f.count) : "") + " " +
               describe(c);
      };
      lines->push_back(std::string(kSpecs[k].what) + ": " + part(fw, win, true) + ", " +
                       part(fl, lose, false) +
                       (k == kMatching ? " (" + reference_->name() + ")" : ""));
    }
    if (for_b || !for_a) return Strength::none;
    if (for_a >= 2 && strong) return Strength::decisive;
    return strong || for_a >= 2 ? Strength::strong : Strength::weak;
  }

  // A placement's figures as they are weighed beside another's (of its own codes alone where
  // both stand on one side): " (spaces blank, ...: 100% of 2, ...)", or "" when it has none.
  std::string figures(const Candidate& c, const Candidate& beside) const {
    std::string text;
    for (size_t k = 0; k < kKinds; ++k) {
      const Figure f = figure(c, k, &c != &beside && c.where == beside.where);
      if (f.known)
        text += (text.empty() ? " (" : ", ") + std::string(kSpecs[k].what) + ": " +
                percent(f.mean) + " of " + std::to_string(f.count);
    }
    return text.empty() ? text : text + ")";
  }

  std::string describe(const Candidate& c) const {
    std::string text = c.where == Extra::first ? "with them before the first block"
                                               : "with them after the last block";
    if (c.fits) text += " as " + codes_text(placement(c), unicode_);
    return text;
  }

  // How a run of codes ranks beside the others of its side: each kind's mean past chance, in
  // full over twice the things it needs and less over fewer, as they speak in compare.
  double score(const Candidate& c) const {
    double s = 0;
    for (size_t k = 0; k < kKinds; ++k) {
      const Figure f = figure(c, k, true);
      const double weight =
          std::min(1.0, static_cast<double>(f.count) / static_cast<double>(2 * kSpecs[k].least));
      if (f.known) s += (f.mean - chance_[k]) * weight;
    }
    return s;
  }

  size_t best_of(size_t side) const {
    size_t chosen = begin_[side];
    for (size_t i = begin_[side] + 1; i < end_[side]; ++i)
      if (score(candidates_[i]) > score(candidates_[chosen]) + 1e-9) chosen = i;
    return chosen;
  }

  // The weakest of the strengths with which `best` beats each placement of [from, to), and the
  // placement it beats least (the likeliest of those it does not beat), or SIZE_MAX when there
  // is none.
  Strength beats_all(size_t best, size_t from, size_t to, size_t& runner_up) const {
    Strength weakest = Strength::decisive;
    runner_up = SIZE_MAX;
    for (size_t i = from; i < to; ++i) {
      if (i == best) continue;
      const Strength s = weigh(candidates_[best], candidates_[i]);
      if (runner_up == SIZE_MAX || s < weakest ||
          (s == weakest && score(candidates_[i]) > score(candidates_[runner_up]))) {
        runner_up = i;
        weakest = std::min(weakest, s);
      }
    }
    return weakest;
  }

  double overall(const Candidate& c) const {
    double t = 0;
    for (size_t k = 0; k < kKinds; ++k) t += figure(c, k, false).mean;
    return t;
  }

  void decide(Weighing& w) {
    size_t best[2] = {}, runner[2] = {SIZE_MAX, SIZE_MAX};
    for (size_t side = 0; side < 2; ++side) {
      best[side] = best_of(side);
      SideWeighing& s = w.sides[side];
      const Candidate& c = candidates_[best[side]];
      s.best = placement(c);
      s.runs = runs();
      s.codes =
          !c.fits ? Strength::none : beats_all(best[side], begin_[side], end_[side], runner[side]);
      if (c.fits && runner[side] != SIZE_MAX)
        s.runner_up = codes_text(placement(candidates_[runner[side]]), unicode_);
    }
    // The side: the likeliest placement of each, and then the one that wins against every
    // placement on the other side.
    const size_t first = best[side_of(Extra::first)], last = best[side_of(Extra::last)];
    const Strength first_over_last = weigh(candidates_[first], candidates_[last]);
    const Strength last_over_first = weigh(candidates_[last], candidates_[first]);
    size_t side =
        first_over_last > last_over_first ? side_of(Extra::first)
        : last_over_first > first_over_last
            ? side_of(Extra::last)
            : (overall(candidates_[last]) >= overall(candidates_[first]) ? side_of(Extra::last)
                                                                         : side_of(Extra::first));
    const size_t other = 1 - side;
    size_t side_runner = SIZE_MAX;
    w.side = beats_all(best[side], begin_[other], end_[other], side_runner);
    const Candidate& chosen = candidates_[best[side]];
    const SideWeighing& own = w.sides[side];
    w.strength = chosen.fits ? std::min(w.side, own.codes) : w.side;
    // The placement it beats least: on its own side where its codes are the weaker part.
    const size_t runner_up =
        chosen.fits && runner[side] != SIZE_MAX && own.codes <= w.side ? runner[side] : side_runner;
    w.favoured = placement(chosen);

    std::vector<std::string>& lines = w.evidence;
    for (size_t s = 0; s < 2; ++s)
      if (!candidates_[best[s]].fits)
        lines.push_back(
            "no run of " + count_of(extra_, "code", "codes") + " fits " +
            (s == side_of(Extra::first) ? "before the first block" : "after the last block"));
    const size_t weighed = 2 * std::max<size_t>(runs(), 1);
    lines.push_back(std::string(w.strength == Strength::none ? "the likeliest" : "the placement") +
                    " of " + std::to_string(weighed) + " weighed: " + describe(chosen) +
                    figures(chosen, runner_up != SIZE_MAX ? candidates_[runner_up] : chosen));
    if (runner_up != SIZE_MAX)
      lines.push_back("the runner-up: " + describe(candidates_[runner_up]) +
                      figures(candidates_[runner_up], chosen));
    auto add = [&](size_t against) {
      std::vector<std::string> more;
      weigh(candidates_[best[side]], candidates_[against], &more);
      weigh(candidates_[against], candidates_[best[side]], &more);
      for (std::string& line : more)
        if (std::find(lines.begin(), lines.end(), line) == lines.end())
          lines.push_back(std::move(line));
    };
    if (runner_up != SIZE_MAX) add(runner_up);
    if (best[other] != runner_up) add(best[other]);

    const std::string glyphs = count_of(extra_, "glyph", "glyphs");
    const char* where = side == side_of(Extra::first) ? "before the first block" : "after the last";
    if (w.strength != Strength::none) {
      w.summary = "the evidence " + std::string(strength_name(w.strength)) + " puts the " + glyphs +
                  " with no table entry " + where +
                  (chosen.fits ? ", as " + codes_text(*w.favoured, unicode_) : "");
    } else if (w.side != Strength::none) {
      w.summary = "the evidence " + std::string(strength_name(w.side)) + " puts the " + glyphs +
                  " with no table entry " + where + ", and does not decide their codes";
    } else {
      bool conflicts = false;
      for (size_t k = 0; k < kKinds && !conflicts; ++k)
        conflicts = compare(k, candidates_[first], candidates_[last]).winner != 0;
      w.summary = glyphs +
                  " with no table entry may stand before the first block or after the last; "
                  "the evidence does not decide" +
                  (conflicts ? " (it conflicts)" : " (nothing tells them apart)");
    }
  }

  const Reading& r_;
  const Source& source_;
  codes::UnicodeCodes& codes_;
  ReferenceGlyphs* reference_;
  const size_t size_;
  const bool unicode_;
  const uint32_t total_;  // codes of the coding
  size_t extra_ = 0;
  // A run of held ordinals [from, to), and the held ordinals below it.
  struct Held {
    uint32_t from, to, below = 0;
    bool operator<(const Held& o) const { return from < o.from || (from == o.from && to < o.to); }
  };
  std::vector<Held> held_;              // apart and in order
  uint32_t lowest_ = 0, highest_ = 0;   // the held ordinals are within [lowest_, highest_)
  size_t below_ = 0, above_ = 0;        // how many runs start below the stated codes, and above
  std::vector<uint32_t> block_starts_;  // then the starts of the standard's blocks weighed
  std::vector<Candidate> candidates_;
  size_t begin_[2] = {}, end_[2] = {};  // each side's candidates
  std::vector<Point> points_;           // the spaces, the full block, then the look-alikes
  std::vector<std::vector<size_t>> groups_;
  Tallies stated_[2] = {};  // the evidence of the stated blocks, by side
  std::array<double, kKinds> chance_ = kChance;
  std::unordered_map<uint64_t, std::string> glyphs_;
  // The glyphs past the table's, by side, read at once; empty when they cannot be.
  std::optional<std::string> missing_[2];
  std::vector<Seen> missing_seen_[2];     // each of them, where read at once
  std::vector<Seen> stated_seen_[2];      // each point's stated glyph, by side
  std::vector<int32_t> reference_index_;  // by ordinal: -2 not looked up, -1 none
  std::vector<Shape> reference_shapes_;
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

Weighing weigh_missing_block(const Reading& reading, const Source& source,
                             codes::UnicodeCodes& codes, ReferenceGlyphs* reference) {
  return Weigher(reading, source, codes, reference).run();
}

result::Result<Placement, PlacementError> placement_at(const Reading& r, Extra where,
                                                       const Block& given) {
  using result::error;
  const size_t size = r.glyph_size();
  if (!r.double_byte() || size == 0 || r.size <= r.expected_size || r.table.empty() ||
      (r.size - r.expected_size) % size != 0)
    return error(PlacementError::no_extra_glyphs,
                 "the file holds no whole glyphs past its table's");
  const size_t extra = static_cast<size_t>((r.size - r.expected_size) / size);
  std::vector<uint16_t> codes;
  for (uint32_t c = given.first; c <= given.last; ++c)
    if (is_code(c, r.unicode_codes)) codes.push_back(static_cast<uint16_t>(c));
  if (codes.size() != extra)
    return error(PlacementError::codes_mismatch,
                 hex(given.first, 4) + "-" + hex(given.last, 4) + " holds " +
                     count_of(codes.size(), "code", "codes") + ", and the file " +
                     count_of(extra, "glyph", "glyphs") + " past its table's");
  return Placement{where, runs_of(codes)};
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
