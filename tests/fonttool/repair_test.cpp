// kdj-font repair: sound output that keeps every glyph, each change reported; the writing
// conventions (no overwrite unasked, no half-written file); run packing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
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

std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct RealCase {
  const char* file;
  size_t real_count;  // the block count the file's length confirms
  std::vector<std::string> changes;
};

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
      {"shnmk16.fnt",
       87,
       {"left out 1184 bytes past the table's glyphs (37 glyphs that no code names)"}},
      {"unscii-8.fnt", 184, {"left out 6480 bytes"}},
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
  struct Case {
    const char* what;
    std::function<void(fontx::Font&)> spoil;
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
       "more than 255 blocks"},
      {"overlap",
       [](fontx::Font& f) {
         f.blocks[1].first = 0x8141;
         f.glyphs += std::string(8, 0);
       },
       "not ascending"},
      {"extra glyph", [](fontx::Font& f) { f.glyphs += std::string(8, 0); }, "does not match"},
      {"width 0", [](fontx::Font& f) { f.width = 0; }, "size"},
      {"name", [](fontx::Font& f) { f.name = "LONGNAME9"; }, "8 bytes"},
  };
  for (const Case& c : cases) {
    fontx::Font f = built.font;
    c.spoil(f);
    std::string why;
    EXPECT_FALSE(fontx::encode(f, &why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
}  // namespace kdjtest
