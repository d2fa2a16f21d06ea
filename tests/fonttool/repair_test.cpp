// kdj-font repair: sound output that keeps every glyph, each change reported; the writing
// conventions (no overwrite unasked, no half-written file); run packing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "fonttool/harness.h"
#include "fontx/font.h"
#include "fontx/reader.h"
#include "fontx/writer.h"

namespace kdjtest {
namespace {

using Glyphs = std::vector<std::pair<uint16_t, std::string>>;

fontx::Reading reading_of(const std::string& bytes) {
  fontx::MemorySource source(bytes);
  return fontx::read(source);
}

// The repaired file is sound, and holds each glyph of `before` at its code; any other code
// it holds is blank. Returns how many blank glyphs it added.
size_t expect_sound_and_keeping(const std::string& repaired, const Glyphs& before,
                                const std::string& what) {
  const fontx::Reading r = reading_of(repaired);
  EXPECT_FALSE(r.has(fontx::Severity::error) || r.has(fontx::Severity::warning)) << what;
  EXPECT_LE(r.block_count, 255u) << what;
  EXPECT_EQ(r.expected_size, r.size) << what;
  const FontxView view(repaired);  // an independent reading of the output
  std::map<uint16_t, std::string> kept(before.begin(), before.end());
  size_t blank = 0;
  std::vector<uint16_t> codes = view.codes();
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << what;
  for (uint16_t code : codes) {
    auto it = kept.find(code);
    if (it == kept.end()) {
      EXPECT_EQ(view.glyph(code), std::string(view.bytes_per_glyph, '\0')) << what << " " << code;
      ++blank;
      continue;
    }
    EXPECT_EQ(view.glyph(code), it->second) << what << " " << code;
    kept.erase(it);
  }
  EXPECT_TRUE(kept.empty()) << what << ": " << kept.size() << " glyphs lost";
  return blank;
}

struct RealCase {
  const char* file;
  size_t real_count;  // the block count the file's length confirms
  std::vector<std::string> changes;
};

// Files whose glyphs stand where their table says (once the count is right): every glyph is
// kept under its code.
TEST(Repair, RealFilesBecomeSoundAndKeepEveryGlyph) {
  const std::vector<RealCase> cases = {
      {"font12x13ja.fnt",
       4203,
       {"took the block count as 4203 (the count byte said 107)",
        "merged 4203 runs of codes across the smallest gaps into 255 blocks, adding 11101 blank "
        "glyphs"}},
      {"font9x15.fnt",
       513,
       {"took the block count as 513 (the count byte said 1)",
        "dropped 360 glyphs of codes an earlier block holds"}},
      {"font7x14.fnt", 253, {"dropped 101 glyphs of codes an earlier block holds"}},
  };
  const std::filesystem::path dir = temp_dir();
  for (const RealCase& c : cases) {
    const std::filesystem::path path = fixture_font(c.file);
    const std::string out = (dir / c.file).string();
    Outcome r = kdj_font({"repair", path.string(), "-o", out});
    ASSERT_EQ(r.status, 0) << c.file << r.err;
    for (const std::string& change : c.changes)
      EXPECT_NE(r.out.find(path.string() + ": " + change), std::string::npos) << r.out;
    const std::string original = read_file(path);
    size_t blank =
        expect_sound_and_keeping(read_file(out), glyphs_by_code(original, c.real_count), c.file);
    EXPECT_EQ(blank, std::string(c.file) == "font12x13ja.fnt" ? 11101u : 0u) << c.file;
    EXPECT_EQ(kdj_font({"check", out}).status, 0) << c.file;
    // The output needs no more repair.
    r = kdj_font({"repair", out, "-o", out + ".again"});
    EXPECT_EQ(r.out, out + ": nothing to repair; nothing written\n");
    EXPECT_FALSE(std::filesystem::exists(out + ".again"));
  }
  std::filesystem::remove_all(dir);
}

// The test's own reading of what a glyph looks like: its dots' bounding box cut into 4 x 4
// squares, each the share of the box's dots in it.
std::vector<double> outline(const std::string& glyph, int width, int height) {
  const int stride = (width + 7) / 8;
  auto on = [&](int x, int y) {
    return (static_cast<uint8_t>(glyph[static_cast<size_t>(y * stride + x / 8)]) >> (7 - x % 8)) &
           1;
  };
  int x0 = width, x1 = -1, y0 = height, y1 = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (on(x, y))
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  std::vector<double> squares(16, 0.0);
  if (x1 < 0) return squares;
  double all = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (on(x, y)) {
        squares[static_cast<size_t>((y - y0) * 4 / (y1 - y0 + 1) * 4 +
                                    (x - x0) * 4 / (x1 - x0 + 1))] += 1;
        ++all;
      }
  for (double& v : squares) v /= all;
  return squares;
}

double resemblance(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::abs(a[i] - b[i]);
  return 1 - d / 2;
}

// Glyphs of one size: the dots both have over the dots either has, the best of the two
// glyphs moved by a dot or none each way (two fonts rarely put a stroke on the same dot).
double common_dots(const std::string& a, const std::string& b, int width, int height) {
  const int stride = (width + 7) / 8;
  auto on = [&](const std::string& g, int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height &&
           ((static_cast<uint8_t>(g[static_cast<size_t>(y * stride + x / 8)]) >> (7 - x % 8)) & 1);
  };
  double best = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      size_t both = 0, either = 0;
      for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
          const bool p = on(a, x - dx, y - dy), q = on(b, x, y);
          both += p && q;
          either += p || q;
        }
      if (either) best = std::max(best, static_cast<double>(both) / static_cast<double>(either));
    }
  return best;
}

// How much the glyphs of `font` look like those of `reference` when each code is compared with
// the reference's code `shift` away: the placement that is right resembles best at shift 0.
double likeness_at(const Glyphs& font, int width, int height, const Glyphs& reference,
                   int ref_width, int ref_height, int shift, const std::vector<uint16_t>& probes) {
  std::map<uint16_t, std::string> f(font.begin(), font.end()),
      r(reference.begin(), reference.end());
  double sum = 0;
  size_t n = 0;
  for (uint16_t code : probes) {
    auto own = f.find(static_cast<uint16_t>(code + shift));
    auto ref = r.find(code);
    if (own == f.end() || ref == r.end()) continue;
    sum += width == ref_width && height == ref_height
               ? common_dots(own->second, ref->second, width, height)
               : resemblance(outline(own->second, width, height),
                             outline(ref->second, ref_width, ref_height));
    ++n;
  }
  return n ? sum / static_cast<double>(n) : 0;
}

// Every faulty real file: the repaired file's glyphs sit under the codes an independent
// reading of the evidence gives them (blank spaces, and a likeness to another real font of
// the same coding that is best where each code meets its own), or the repair is refused with
// its reason.
TEST(Repair, EveryFaultyRealFileHasItsGlyphsUnderTheirOwnCodes) {
  struct Oracle {
    const char* file;
    const char* reference;  // a real font of the same coding
    uint16_t space;
    std::vector<uint16_t> probes;  // codes whose glyphs are compared
  };
  auto range = [](uint16_t first, uint16_t last) {
    std::vector<uint16_t> codes;
    for (uint32_t c = first; c <= last; ++c) codes.push_back(static_cast<uint16_t>(c));
    return codes;
  };
  std::vector<uint16_t> kanji = range(0x889F, 0x88FC), last_row = range(0xEA80, 0xEAA4);
  kanji.insert(kanji.end(), last_row.begin(), last_row.end());
  const std::vector<Oracle> oracles = {
      {"unscii-8.fnt", "MDA_9x14.fnt", 0x20, range(0x21, 0x7E)},
      {"shnmk16.fnt", "ILGZ16XB.FNT", 0x8140, kanji},
      {"font12x13ja.fnt", "MDA_9x14.fnt", 0x20, range(0x21, 0x7E)},
      {"font9x15.fnt", "MDA_9x14.fnt", 0x20, range(0x21, 0x7E)},
      {"font7x14.fnt", "MDA_9x14.fnt", 0x20, range(0x21, 0x7E)},
  };
  const std::filesystem::path dir = temp_dir();
  size_t faulty = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(fixture_font("ILGZ16XB.FNT").parent_path())) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".fnt") && !name.ends_with(".FNT")) continue;
    if (kdj_font({"check", entry.path().string()}).status == 0) continue;
    ++faulty;
    auto oracle = std::find_if(oracles.begin(), oracles.end(),
                               [&](const Oracle& o) { return name == o.file; });
    ASSERT_NE(oracle, oracles.end()) << name << " is faulty and has no oracle here";
    const std::string out = (dir / name).string();
    Outcome r = kdj_font({"repair", entry.path().string(), "-o", out});
    if (r.status != 0) {
      EXPECT_EQ(r.status, 2) << name;
      EXPECT_NE(r.err.find("cannot be repaired: "), std::string::npos) << name << r.err;
      EXPECT_FALSE(std::filesystem::exists(out)) << name;
      continue;
    }
    const std::string repaired = read_file(out);
    const FontxView view(repaired);
    EXPECT_EQ(kdj_font({"check", out}).status, 0) << name;
    EXPECT_EQ(view.glyph(oracle->space), std::string(view.bytes_per_glyph, '\0')) << name;
    const std::string ref_bytes = read_file(fixture_font(oracle->reference));
    const FontxView ref(ref_bytes);
    const Glyphs own = glyphs_by_code(repaired), theirs = glyphs_by_code(ref_bytes);
    const double here =
        likeness_at(own, view.width, view.height, theirs, ref.width, ref.height, 0, oracle->probes);
    for (int shift : {-3, -2, -1, 1, 2, 3}) {
      const double there = likeness_at(own, view.width, view.height, theirs, ref.width, ref.height,
                                       shift, oracle->probes);
      EXPECT_GT(here, there + 0.08) << name << " shifted by " << shift;
    }
  }
  EXPECT_EQ(faulty, oracles.size());
  std::filesystem::remove_all(dir);
}

// A converter dropped the first block's entry: unscii-8.fnt's 405 extra glyphs are those of
// U+0001..U+0195, before all the others. They are restored there, and the glyphs of the
// stated blocks go back to their codes (U+0041 is A again, U+2588 the full block).
TEST(Repair, MissingFirstBlockIsRestoredBeforeTheOthers) {
  const std::filesystem::path path = fixture_font("unscii-8.fnt");
  const std::filesystem::path dir = temp_dir();
  const std::string out = (dir / "u8.fnt").string();
  Outcome r = kdj_font({"repair", path.string(), "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(": restored the missing block U+0001-U+0195 (405 glyphs) before the "
                       "first block: the evidence decisively puts them there"),
            std::string::npos)
      << r.out;
  const std::string original = read_file(path);
  const FontxView view(read_file(out));
  // The file's glyph data in order: 405 glyphs of U+0001..U+0195, then the stated blocks'.
  const size_t at = 18 + 4 * 184;
  auto record = [&](size_t i) { return original.substr(at + i * 16, 16); };
  EXPECT_EQ(view.glyph(0x0041), record(0x40));
  EXPECT_EQ(view.glyph(0x0197), record(405));
  EXPECT_EQ(view.glyph(0x2588),
            std::string("\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0\xFF\0", 16));
  EXPECT_EQ(view.codes().size(), 2434u + 405u);
  EXPECT_EQ(view.glyph(0x0196), "");  // the code between the two runs has no glyph
  std::filesystem::remove_all(dir);
}

// shnmk16.fnt's table lacks its last block: the 37 glyphs after the others are those of
// EA80..EAA4, the last JIS X 0208 row's second half. They are restored, every glyph kept.
TEST(Repair, MissingLastBlockIsRestoredAfterTheOthers) {
  const std::filesystem::path path = fixture_font("shnmk16.fnt");
  const std::filesystem::path dir = temp_dir();
  const std::string out = (dir / "s16.fnt").string();
  Outcome r = kdj_font({"repair", path.string(), "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(": restored the missing block EA80-EAA4 (37 glyphs) after the last"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(": wrote " + out + " (6879 glyphs in 88 blocks)"), std::string::npos)
      << r.out;
  const std::string original = read_file(path);
  Glyphs expected = glyphs_by_code(original);
  const size_t tail = original.size() - 37 * 32;
  for (uint16_t c = 0xEA80; c <= 0xEAA4; ++c)
    expected.emplace_back(c, original.substr(tail + (c - 0xEA80) * 32, 32));
  EXPECT_EQ(expect_sound_and_keeping(read_file(out), expected, "shnmk16"), 0u);
  std::filesystem::remove_all(dir);
}

// The options choose where the extra glyphs stand and which codes they are; where the
// evidence does not decide, nothing is written and the reason is given.
TEST(Repair, ExtraGlyphsWhereTheUserSaysOrARefusal) {
  const std::filesystem::path dir = temp_dir();
  // Glyphs with no space, no full block and nothing alike: the evidence cannot decide.
  const std::string stated = fontx2_double("X", 16, 16, {{0x3400, 0x3410}});
  std::string file = stated;
  for (uint16_t c = 0x33F0; c < 0x3400; ++c)
    file += default_glyph(static_cast<uint16_t>(c + 0x1000), 16, 16);
  const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, file);
  ::setenv("KDJ_FONTS", (dir / "none").c_str(), 1);
  Outcome r = kdj_font({"repair", in, "-o", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot be repaired: 16 glyphs with no table entry may stand before the "
                       "first block or after the last; the evidence does not decide"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("--extra first or --extra last"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));

  // --extra says where they stand, not which codes: the evidence does not say either.
  for (const char* where : {"first", "last"}) {
    r = kdj_font({"repair", in, "-o", out, "--extra", where});
    EXPECT_EQ(r.status, 2) << where;
    EXPECT_NE(r.err.find("the evidence does not decide the codes of the 16 glyphs"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; --extra-codes names the missing block's codes"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // --extra last: the glyphs as stated, then 3411..3420.
  r = kdj_font({"repair", in, "-o", out, "--extra", "last", "--extra-codes", "U+3411-U+3420"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("restored the missing block U+3411-U+3420 (16 glyphs) after the last: as "
                       "--extra last and --extra-codes say"),
            std::string::npos)
      << r.out;
  FontxView last(read_file(out));
  EXPECT_EQ(last.glyph(0x3400), FontxView(stated).glyph(0x3400));
  EXPECT_EQ(last.glyph(0x3411), default_glyph(0x43F0, 16, 16));
  // --extra first: the extra glyphs are 33F0..33FF, and the stated ones move up.
  r = kdj_font(
      {"repair", in, "-o", out, "--force", "--extra", "first", "--extra-codes", "33F0-33FF"});
  ASSERT_EQ(r.status, 0) << r.err;
  FontxView first(read_file(out));
  EXPECT_EQ(first.glyph(0x33F0), FontxView(stated).glyph(0x3400));
  EXPECT_EQ(first.glyph(0x3400), FontxView(stated).glyph(0x3410));
  EXPECT_EQ(first.glyph(0x3410), default_glyph(0x43FF, 16, 16));
  // --extra-codes gives the codes; they must be as many as the glyphs.
  r = kdj_font(
      {"repair", in, "-o", out, "--force", "--extra", "last", "--extra-codes", "4000-400F"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FontxView(read_file(out)).glyph(0x4000), default_glyph(0x43F0, 16, 16));
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{"--extra", "last", "--extra-codes", "4000-4010"},
                                             {"--extra", "middle"},
                                             {"--extra-codes", "zz"}}) {
    std::vector<std::string> args = {"repair", in, "-o", (dir / "bad.fnt").string()};
    args.insert(args.end(), bad.begin(), bad.end());
    r = kdj_font(args);
    EXPECT_EQ(r.status, 2) << bad[1];
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.fnt")) << bad[1];
  }
  EXPECT_NE(kdj_font({"repair", in, "-o", (dir / "bad.fnt").string(), "--extra", "last",
                      "--extra-codes", "4000-4010"})
                .err.find("4000-4010 holds 17 codes, and the file 16 glyphs past its table's"),
            std::string::npos);
  ::unsetenv("KDJ_FONTS");
  std::filesystem::remove_all(dir);
}

// A block stored end first holds no glyph for readers, but when only reading it the other
// way round makes the file's length exact, its glyphs are there: repair swaps it, and every
// later block keeps its glyphs (the whole grid comes back byte for byte).
TEST(Repair, ReversedBlockThatHoldsItsGlyphsIsSwapped) {
  const std::string grid = read_file(fixture_font("ILGZ16XB.FNT"));
  std::string reversed = grid;
  std::swap(reversed[18], reversed[20]);  // 8140-817E stored as 817E-8140
  std::swap(reversed[19], reversed[21]);
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "rev.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, reversed);
  Outcome check = kdj_font({"check", in});
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.out.find("error: reversed-blocks: 1 block ends before it starts (first "
                           "817E-8140); read the other way round (8140-817E) they make the "
                           "file's length exact"),
            std::string::npos)
      << check.out;
  EXPECT_EQ(check.out.find("trailing-data"), std::string::npos) << check.out;
  Outcome r = kdj_font({"repair", in, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("read 1 reversed block the other way round"), std::string::npos) << r.out;
  EXPECT_TRUE(read_file(out) == grid);
  std::filesystem::remove_all(dir);
}

struct FixtureCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> changes;
  CodeBlocks blocks;  // of the output
};

TEST(Repair, EachFaultIsMendedAndReported) {
  const std::string sjis = fontx2_double("SJIS", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81AC}});
  std::string single = fontx2_single("SINGLE", 8, 16);
  std::string type_two = fontx2_double("T2", 8, 8, {{0x8140, 0x8142}});
  type_two[16] = 2;
  const std::vector<FixtureCase> cases = {
      {"reversed",
       fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8260, 0x8250}}, 2),
       {"dropped 1 reversed block"},
       {{0x8140, 0x8150}}},
      {"repeated",
       fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8140, 0x8150}}, 2),
       {"dropped 17 glyphs of codes an earlier block holds"},
       {{0x8140, 0x8150}}},
      {"overlapping",
       fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8148, 0x8160}}, 2),
       {"dropped 9 glyphs"},
       {{0x8140, 0x8160}}},
      {"out of order",
       fontx2_table(16, 16, {{0x8240, 0x8250}, {0x8140, 0x8150}}, 2),
       {"sorted the blocks"},
       {{0x8140, 0x8150}, {0x8240, 0x8250}}},
      {"touching",
       fontx2_table(16, 16, {{0x8151, 0x8160}, {0x8140, 0x8150}}, 2),
       {"sorted the blocks", "merged the blocks that touch"},
       {{0x8140, 0x8160}}},
      {"truncated",
       sjis.substr(0, sjis.size() - 100),
       {"cut to the last whole glyph: 4 codes of the table had no glyph in the file"},
       {{0x8140, 0x817E}, {0x8180, 0x81A8}}},
      {"code type 2", type_two, {"set the code type to 1"}, {{0x8140, 0x8142}}},
  };
  const std::filesystem::path dir = temp_dir();
  for (const FixtureCase& c : cases) {
    const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
    write_file(in, c.bytes);
    std::filesystem::remove(out);
    Outcome r = kdj_font({"repair", in, "-o", out});
    ASSERT_EQ(r.status, 0) << c.what << r.err;
    for (const std::string& change : c.changes)
      EXPECT_NE(r.out.find(in + ": " + change), std::string::npos) << c.what << "\n" << r.out;
    const std::string repaired = read_file(out);
    EXPECT_EQ(FontxView(repaired).blocks, c.blocks) << c.what;
    EXPECT_EQ(FontxView(repaired).code_type, 1) << c.what;
    // The first table entry that holds a code gives its glyph, as the independent reader says.
    std::string as_type_one = c.bytes;
    as_type_one[16] = 1;
    expect_sound_and_keeping(repaired, glyphs_by_code(as_type_one), c.what);
  }
  // A short single-byte file is padded with blank glyphs.
  const std::string in = (dir / "short.fnt").string(), out = (dir / "padded.fnt").string();
  write_file(in, single.substr(0, 17 + 16 * 200 + 5));
  Outcome r = kdj_font({"repair", in, "-o", out});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("padded with 56 blank glyphs to 256"), std::string::npos) << r.out;
  const std::string padded = read_file(out);
  EXPECT_EQ(padded.substr(0, 17 + 16 * 200), single.substr(0, 17 + 16 * 200));
  EXPECT_EQ(padded.substr(17 + 16 * 200), std::string(56 * 16, '\0'));
  std::filesystem::remove_all(dir);
}

TEST(Repair, MoreThan255RunsArePackedAcrossTheSmallestGaps) {
  // 300 single codes: gaps of 1 between most, of 5 after every 10th.
  std::vector<uint16_t> codes;
  uint16_t code = 0x100;
  for (int i = 0; i < 300; ++i) {
    codes.push_back(code);
    code = static_cast<uint16_t>(code + (i % 10 == 9 ? 6 : 2));
  }
  CodeBlocks table;
  for (uint16_t c : codes) table.push_back({c, c});
  const std::string file = fontx2_table(8, 8, table, 300);
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "in.fnt", file);
  Outcome r = kdj_font({"repair", (dir / "in.fnt").string(), "-o", (dir / "out.fnt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // 45 gaps of one code each are filled: 300 runs become 255 blocks.
  EXPECT_NE(r.out.find("took the block count as 300 (the count byte said 44)"), std::string::npos);
  EXPECT_NE(r.out.find("merged 300 runs of codes across the smallest gaps into 255 blocks, adding "
                       "45 blank glyphs"),
            std::string::npos)
      << r.out;
  const std::string repaired = read_file(dir / "out.fnt");
  EXPECT_EQ(expect_sound_and_keeping(repaired, glyphs_by_code(file, 300), "packed"), 45u);
  EXPECT_EQ(FontxView(repaired).blocks.size(), 255u);
  std::filesystem::remove_all(dir);
}

TEST(Repair, SoundFileIsLeftAlone) {
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "ok.fnt", fontx2_double("OK", 16, 16, {{0x8140, 0x817E}}));
  Outcome r = kdj_font({"repair", (dir / "ok.fnt").string(), "-o", (dir / "new.fnt").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, (dir / "ok.fnt").string() + ": nothing to repair; nothing written\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "new.fnt"));
  std::filesystem::remove_all(dir);
}

TEST(Repair, OutputIsNeverOverwrittenUnasked) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, fontx2_table(16, 16, {{0x8240, 0x8250}, {0x8140, 0x8150}}, 2));
  write_file(out, "precious");
  Outcome r = kdj_font({"repair", in, "-o", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: " + out + ": exists; --force replaces it\n");
  EXPECT_EQ(read_file(out), "precious");
  r = kdj_font({"repair", in, "-o", out, "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FontxView(read_file(out)).blocks, (CodeBlocks{{0x8140, 0x8150}, {0x8240, 0x8250}}));
  // No temporary file is left behind.
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"in.fnt", "out.fnt"}));
  std::filesystem::remove_all(dir);
}

TEST(Repair, FailedWriteLeavesTheOldFileAndNothingElse) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, fontx2_table(16, 16, {{0x8240, 0x82F0}, {0x8140, 0x81F0}}, 2));
  write_file(out, "old contents");
  // A full disk: the new file may not grow past 1000 bytes.
  Outcome r = kdj_font_program({"repair", in, "-o", out, "--force"}, [] {
    struct rlimit limit = {1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: " + out + ": File too large\n");
  EXPECT_EQ(read_file(out), "old contents");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"in.fnt", "out.fnt"}));
  // A directory that is not there: nothing written anywhere.
  r = kdj_font({"repair", in, "-o", (dir / "no" / "out.fnt").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write beside it: No such file or directory"), std::string::npos)
      << r.err;
  std::filesystem::remove_all(dir);
}

TEST(Repair, OutputNamesMayHoldAnyCharacters) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string();
  write_file(in, fontx2_table(16, 16, {{0x8240, 0x8250}, {0x8140, 0x8150}}, 2));
  const std::string name = "修復 済み \"*?\n-- ' $x.fnt";
  Outcome r = kdj_font_program({"repair", in, "-o", (dir / name).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / name));
  EXPECT_EQ(kdj_font({"check", (dir / name).string()}).status, 0);
  // A name at the length limit still gets its temporary file.
  const std::string longest(255, 'n');
  r = kdj_font({"repair", in, "-o", (dir / longest).string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / longest));
  std::filesystem::remove_all(dir);
}

TEST(PackRuns, MergesTheSmallestGapsFirstAndCountsTheBlanks) {
  using fontx::Block;
  const std::vector<Block> runs = {{0, 1}, {5, 5}, {7, 9}, {20, 20}, {22, 22}};  // gaps 3 1 10 1
  fontx::Packing p = fontx::pack_runs(runs, 3);
  EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 1}, {5, 9}, {20, 22}}));
  EXPECT_EQ(p.blank_glyphs, 2u);
  p = fontx::pack_runs(runs, 2);
  EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 9}, {20, 22}}));
  EXPECT_EQ(p.blank_glyphs, 5u);
  p = fontx::pack_runs(runs, 1);
  EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 22}}));
  EXPECT_EQ(p.blank_glyphs, 15u);
  EXPECT_EQ(fontx::pack_runs(runs, 5).blocks, runs);
  // Of equal gaps, the lowest goes first.
  p = fontx::pack_runs({{0, 0}, {2, 2}, {4, 4}}, 2);
  EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 2}, {4, 4}}));
  // The full code range.
  p = fontx::pack_runs({{0, 0}, {0xFFFF, 0xFFFF}}, 1);
  EXPECT_EQ(p.blocks, (std::vector<Block>{{0, 0xFFFF}}));
  EXPECT_EQ(p.blank_glyphs, 0xFFFEu);
}

TEST(Writer, WritesOnlySoundFonts) {
  fontx::Built built =
      fontx::build_double_byte("W", 8, 8, {0x8140, 0x8141, 0x8150}, std::string(3 * 8, '\x7F'));
  ASSERT_TRUE(fontx::encode(built.font));
  EXPECT_EQ(*fontx::encode(built.font),
            fontx2_double("W", 8, 8, {{0x8140, 0x8141}, {0x8150, 0x8150}},
                          [](uint16_t) { return std::string(8, '\x7F'); }));
  using fontx::WriteError;
  struct Case {
    const char* what;
    std::function<void(fontx::Font&)> spoil;
    WriteError kind;
    const char* why;
  };
  const std::vector<Case> cases = {
      {"256 blocks",
       [](fontx::Font& f) {
         f.blocks.clear();
         for (uint16_t c = 0; c < 256; ++c)
           f.blocks.push_back({static_cast<uint16_t>(2 * c), static_cast<uint16_t>(2 * c)});
         f.glyphs.assign(256 * 8, '\0');
       },
       WriteError::too_many_blocks, "more than 255 blocks"},
      {"overlap",
       [](fontx::Font& f) {
         f.blocks[1].first = 0x8141;
         f.glyphs += std::string(8, 0);
       },
       WriteError::unordered_blocks, "not ascending"},
      {"extra glyph", [](fontx::Font& f) { f.glyphs += std::string(8, 0); }, WriteError::glyph_data,
       "does not match"},
      {"width 0", [](fontx::Font& f) { f.width = 0; }, WriteError::size, "size"},
      {"name", [](fontx::Font& f) { f.name = "LONGNAME9"; }, WriteError::name, "8 bytes"},
  };
  for (const Case& c : cases) {
    fontx::Font f = built.font;
    c.spoil(f);
    result::Result<std::string, WriteError> written = fontx::encode(f);
    ASSERT_FALSE(written) << c.what;
    EXPECT_EQ(written.error().kind, c.kind) << c.what;
    EXPECT_NE(written.message().find(c.why), std::string::npos)
        << c.what << ": " << written.message();
  }
}

// More than 255 blocks go only where asked, the count byte holding the count modulo 256, and
// the reader takes the count back from the length.
TEST(Writer, WrapsTheCountOnlyWhereAsked) {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0; c < 300; ++c) codes.push_back(static_cast<uint16_t>(2 * c));
  fontx::Font font =
      fontx::build_double_byte("WRAP", 8, 8, codes, std::string(300 * 8, '\x3C'), 1000).font;
  ASSERT_EQ(font.blocks.size(), 300u);
  EXPECT_TRUE(fontx::encode(font).failed(fontx::WriteError::too_many_blocks));
  result::Result<std::string, fontx::WriteError> wrapped =
      fontx::encode(font, {.wrap_count = true});
  ASSERT_TRUE(wrapped) << wrapped.message();
  EXPECT_EQ(static_cast<uint8_t>((*wrapped)[17]), 300 - 256);
  fontx::MemorySource source(*wrapped);
  const fontx::Reading r = fontx::read(source);
  EXPECT_EQ(r.block_count, 300u);
  EXPECT_EQ(r.expected_size, wrapped->size());
}

}  // namespace
}  // namespace kdjtest
