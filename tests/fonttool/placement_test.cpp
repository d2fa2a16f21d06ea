// Where a block whose table entry was dropped is put back: every run of codes is weighed, the
// codes check names are the codes repair writes, and where the evidence does not decide, the
// refusal names what the user can give. The fonts are the fixtures, converted by kdj-font.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "fonttool/harness.h"

namespace kdjtest {
namespace {

using Glyphs = std::vector<std::pair<uint16_t, std::string>>;

// KDJ_FONTS for the time of a test: the fonts the font driver, and so the evidence, has.
class DriverFonts {
 public:
  explicit DriverFonts(const std::string& list) { ::setenv("KDJ_FONTS", list.c_str(), 1); }
  ~DriverFonts() { ::unsetenv("KDJ_FONTS"); }
  DriverFonts(const DriverFonts&) = delete;
  DriverFonts& operator=(const DriverFonts&) = delete;
};

// A sound double-byte font as blocks and the glyph data that follows its table.
struct Table {
  std::string head;  // the 17 bytes before the count byte
  CodeBlocks blocks;
  std::string glyphs;
};

Table table_of(const std::string& font) {
  const FontxView view(font);
  return {font.substr(0, 17), view.blocks, font.substr(view.header_length)};
}

// The blocks of codes lo..hi alone, with their glyphs.
Table cut(const Table& t, uint16_t lo, uint16_t hi, size_t glyph_size) {
  Table out{t.head, {}, {}};
  size_t at = 0;
  for (auto [first, last] : t.blocks) {
    const size_t bytes = (size_t{last} - first + 1) * glyph_size;
    if (first >= lo && last <= hi) {
      out.blocks.push_back({first, last});
      out.glyphs += t.glyphs.substr(at, bytes);
    }
    at += bytes;
  }
  return out;
}

// The font's glyph data under a table written as given, the count byte wrapping past 255.
std::string with_entries(const Table& t, const CodeBlocks& entries) {
  std::string f = t.head;
  f += static_cast<char>(entries.size() & 0xFF);
  for (auto [first, last] : entries)
    for (uint16_t v : {first, last}) {
      f += static_cast<char>(v & 0xFF);
      f += static_cast<char>(v >> 8);
    }
  return f + t.glyphs;
}

// A converter's faults made from a sound font.
enum class Fault { first_dropped, last_dropped, middle_dropped, wrapped_with_reversed };
const char* fault_name(Fault f) {
  switch (f) {
    case Fault::first_dropped:
      return "first entry dropped";
    case Fault::last_dropped:
      return "last entry dropped";
    case Fault::middle_dropped:
      return "a middle entry dropped";
    case Fault::wrapped_with_reversed:
      return "wrapped, with an empty reversed entry";
  }
  return "";
}

std::string faulty(const Table& t, Fault fault) {
  CodeBlocks entries = t.blocks;
  switch (fault) {
    case Fault::first_dropped:
      entries.erase(entries.begin());
      break;
    case Fault::last_dropped:
      entries.pop_back();
      break;
    case Fault::middle_dropped:
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2));
      break;
    case Fault::wrapped_with_reversed: {
      // A block a code, and among the entries past 256 one that ends before it starts.
      entries.clear();
      for (auto [first, last] : t.blocks)
        for (uint32_t c = first; c <= last; ++c)
          entries.push_back({static_cast<uint16_t>(c), static_cast<uint16_t>(c)});
      entries.insert(entries.begin() + std::min<std::ptrdiff_t>(300, entries.size()),
                     {0x8250, 0x8240});
      break;
    }
  }
  return with_entries(t, entries);
}

// The font made from a fixture by kdj-font, its codes kept.
std::string sound_font(const std::string& fixture, const std::filesystem::path& dir) {
  const std::string out = (dir / ("sound-" + fixture)).string();
  const std::string path = fixture_font(fixture).string();
  const bool unicode = kdj_font({"info", path}).out.find("likely Unicode") != std::string::npos;
  std::vector<std::string> args = {"convert", path, "-o", out, "--force"};
  if (unicode) args.push_back("--unicode");
  Outcome made = kdj_font(args);
  EXPECT_EQ(made.status, 0) << fixture << made.err;
  return read_file(out);
}

// Every glyph of `repaired` sits under the code it has in `sound`, and every glyph of `sound`
// is there (merged runs add blank glyphs only).
void expect_every_glyph_under_its_code(const std::string& repaired, const std::string& sound) {
  const FontxView view(repaired);
  ASSERT_TRUE(view.valid);
  std::map<uint16_t, std::string> theirs;
  for (auto& [code, glyph] : glyphs_by_code(sound)) theirs.emplace(code, glyph);
  size_t wrong = 0, kept = 0;
  for (auto& [code, glyph] : glyphs_by_code(repaired)) {
    auto it = theirs.find(code);
    if (it == theirs.end() ? glyph.find_first_not_of('\0') != std::string::npos
                           : it->second != glyph)
      ++wrong;
    kept += it != theirs.end() && it->second == glyph;
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(kept, theirs.size());
}

// The codes a repair restored the missing block at: "U+0020-U+007E" from its summary.
std::string restored_codes(const std::string& out) {
  const std::string key = "restored the missing block ";
  const size_t at = out.find(key);
  if (at == std::string::npos) return "";
  return out.substr(at + key.size(), out.find(' ', at + key.size()) - at - key.size());
}

// Made-up faults over every double-byte fixture, with and without the font itself among the
// driver's fonts: a repair whose every glyph sits under its code, or a refusal that names
// what the user can give. What check names is what repair writes.
TEST(Placement, MadeUpFaultsRepairRightOrRefuseNamingWhatToGive) {
  const std::filesystem::path dir = temp_dir();
  const std::string none = (dir / "none").string();
  size_t repaired = 0, refused = 0;
  for (const char* fixture :
       {"ILGZ16XB.FNT", "ILGZ24XB.FNT", "ILGZ32XB.FNT", "shnmk16.fnt", "MDA_9x14.fnt", "ib8x8u.fnt",
        "font7x14.fnt", "font12x13ja.fnt", "font9x15.fnt", "unscii-8.fnt"}) {
    const std::string sound = sound_font(fixture, dir);
    const std::string sound_path = (dir / ("sound-" + std::string(fixture))).string();
    const Table table = table_of(sound);
    for (Fault fault : {Fault::first_dropped, Fault::last_dropped, Fault::middle_dropped,
                        Fault::wrapped_with_reversed}) {
      const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
      write_file(in, faulty(table, fault));
      for (const std::string& fonts : {none, sound_path}) {
        SCOPED_TRACE(std::string(fixture) + ", " + fault_name(fault) +
                     (fonts == none ? ", no driver fonts" : ", the font as the driver's"));
        DriverFonts driver(fonts);
        std::filesystem::remove(out);
        const Outcome check = kdj_font({"check", in});
        const Outcome r = kdj_font({"repair", in, "-o", out});
        if (r.status == 0) {
          ++repaired;
          expect_every_glyph_under_its_code(read_file(out), sound);
          const std::string codes = restored_codes(r.out);
          if (!codes.empty()) {
            EXPECT_NE(check.out.find("puts the "), std::string::npos) << check.out;
            EXPECT_NE(check.out.find(", as " + codes + ";"), std::string::npos) << codes << "\n"
                                                                                << check.out;
          }
        } else {
          ++refused;
          EXPECT_EQ(r.status, 2) << r.err;
          EXPECT_NE(r.err.find("--extra"), std::string::npos) << r.err;
          EXPECT_FALSE(std::filesystem::exists(out));
        }
      }
    }
  }
  EXPECT_GT(repaired, 0u);
  EXPECT_GT(refused, 0u);
  std::filesystem::remove_all(dir);
}

// A font of the X11 fonts or the fixtures with one block's entry dropped: the codes come
// from every run weighed, not from the run beside the stated blocks. The fonts of the case
// are the font driver's.
TEST(Placement, TheCodesOfAMissingBlockComeFromTheEvidence) {
  const std::filesystem::path dir = temp_dir();
  const std::string none = (dir / "none").string();
  struct Case {
    const char* what;
    std::string source;  // converted with kdj-font --unicode
    uint16_t lo, hi;     // the blocks kept
    Fault fault;
    std::string fonts;
    std::vector<std::string> words;  // in check's note; none: refused, naming --extra-codes
  };
  const std::vector<Case> cases = {
      {"7x13B, Basic Latin dropped",
       fixture_font("7x13B.pcf.gz").string(),
       0x20,
       0xFFFF,
       Fault::first_dropped,
       fixture_font("7x13.pcf.gz").string(),
       {"the evidence strongly puts the 95 glyphs with no table entry before the first block, "
        "as U+0020-U+007E",
        "the runner-up: with them before the first block as U+FF00-U+FF5E",
        "glyphs like the reference font's: "}},
      // Without a reference font, Latin letters drawn like the Greek and Cyrillic ones may as
      // well be the full-width forms.
      {"7x13B, Basic Latin dropped, no driver fonts",
       fixture_font("7x13B.pcf.gz").string(),
       0x20,
       0xFFFF,
       Fault::first_dropped,
       none,
       {}},
      {"font7x14, Braille last and dropped",
       fixture_font("font7x14.fnt").string(),
       0x20,
       0x28FF,
       Fault::last_dropped,
       fixture_font("font7x14.fnt").string(),
       {"the evidence strongly puts the 256 glyphs with no table entry after the last, as "
        "U+2800-U+28FF",
        "glyphs like the reference font's: 100% of 48 with them after the last block as "
        "U+2800-U+28FF"}},
      {"font9x15, Braille last and dropped",
       fixture_font("font9x15.fnt").string(),
       0x20,
       0x28FF,
       Fault::last_dropped,
       fixture_font("font9x15.fnt").string(),
       {"after the last, as U+27F0-U+28FF"}},
      // The driver has no glyphs for any run: the side is certain, the codes are not.
      {"font7x14, Braille last and dropped, no driver fonts",
       fixture_font("font7x14.fnt").string(),
       0x20,
       0x28FF,
       Fault::last_dropped,
       none,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string made = (dir / "made.fnt").string();
    ASSERT_EQ(kdj_font({"convert", c.source, "--unicode", "-o", made, "--force"}).status, 0);
    const std::string bytes = read_file(made);
    const Table table = cut(table_of(bytes), c.lo, c.hi, FontxView(bytes).bytes_per_glyph);
    const std::string sound = with_entries(table, table.blocks);
    const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
    write_file(in, faulty(table, c.fault));
    std::filesystem::remove(out);
    DriverFonts driver(c.fonts);
    const Outcome check = kdj_font({"check", in});
    for (const std::string& w : c.words)
      EXPECT_NE(check.out.find(w), std::string::npos) << w << "\n" << check.out;
    const Outcome r = kdj_font({"repair", in, "-o", out});
    if (c.words.empty()) {
      EXPECT_NE(check.out.find("does not decide their codes"), std::string::npos) << check.out;
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("--extra-codes"), std::string::npos) << r.err;
      // --extra says the side only: the codes are still not the evidence's to give.
      const Outcome side = kdj_font(
          {"repair", in, "-o", out, "--extra", c.fault == Fault::first_dropped ? "first" : "last"});
      EXPECT_EQ(side.status, 2);
      EXPECT_NE(side.err.find("the evidence does not decide the codes of the"), std::string::npos)
          << side.err;
      EXPECT_FALSE(std::filesystem::exists(out));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    expect_every_glyph_under_its_code(read_file(out), sound);
    EXPECT_EQ(kdj_font({"check", out}).status, 0);
  }
  std::filesystem::remove_all(dir);
}

// An option against strong evidence is refused, unless the user says they mean it: then the
// file is written as they say, and the summary and the exit status say it went against it.
TEST(Placement, OptionsAgainstStrongEvidenceNeedSayingSo) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = fixture_font("shnmk16.fnt").string(), out = (dir / "out.fnt").string();
  DriverFonts driver(fixture_font("ILGZ16XB.FNT").string());
  struct Case {
    std::vector<std::string> options;
    const char* against;
  };
  const Case cases[] = {
      {{"--extra", "first", "--extra-codes", "EA80-EAA4"},
       "--extra first goes against the evidence, which decisively puts them after the last"},
      {{"--extra", "last", "--extra-codes", "EA81-EAA5"},
       "--extra-codes goes against the evidence, which strongly puts them after the last as "
       "EA80-EAA4"},
      {{"--extra-codes", "F040-F064"},
       "--extra-codes goes against the evidence, which strongly puts them after the last as "
       "EA80-EAA4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    std::vector<std::string> args = {"repair", in, "-o", out, "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::filesystem::remove(out);
    Outcome r = kdj_font(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.against), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; --against-evidence writes it so all the same"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));
    args.push_back("--against-evidence");
    r = kdj_font(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(std::string(", against the evidence: ") + c.against), std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("warning: the missing block stands as the options say, against the "
                         "evidence"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::exists(out));
  }
  // --extra alone against the evidence: said to be meant, the codes on that side are still
  // the evidence's to give, and it does not give them.
  Outcome side = kdj_font({"repair", in, "-o", out, "--force", "--extra", "first"});
  EXPECT_EQ(side.status, 2);
  EXPECT_NE(side.err.find("--extra first goes against the evidence"), std::string::npos);
  side = kdj_font({"repair", in, "-o", out, "--force", "--extra", "first", "--against-evidence"});
  EXPECT_EQ(side.status, 2);
  EXPECT_NE(side.err.find("the evidence does not decide the codes of the 37 glyphs before the "
                          "first block"),
            std::string::npos)
      << side.err;
  // Options that agree with the evidence need nothing more.
  Outcome r = kdj_font({"repair", in, "-o", out, "--force", "--extra", "last"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("restored the missing block EA80-EAA4 (37 glyphs) after the last: as "
                       "--extra last says, its codes where the evidence strongly puts them"),
            std::string::npos)
      << r.out;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
