// kdj-font check and info: the faults of real files and of fixtures, the report, the JSON,
// the exit status, and files that are not fonts at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "fonttool/harness.h"
#include "fontx/reader.h"

namespace kdjtest {
namespace {

using fontx::FaultKind;
using fontx::Severity;

// The source lives just as long as this call, so the returned reading is good for its fields
// alone. A test that also loads glyphs needs a source of its own that outlives the reading, as the
// cut table in FindsTheFaultsOfFixtures does.
fontx::Reading reading_of(const std::string& bytes) {
  fontx::MemorySource source(bytes);
  return fontx::read(source);
}

// The pointer leads into r.faults, so the reading must be held in a named variable for as long as
// the fault is looked at; a temporary passed here would leave it dangling. With several faults of
// one kind the first is given, with none nullptr, which callers assert on before they read a
// field.
const fontx::Fault* find(const fontx::Reading& r, FaultKind kind) {
  for (const fontx::Fault& f : r.faults)
    if (f.kind == kind) return &f;
  return nullptr;
}

// Takes its own copy, so one sound font can be cut many ways. The length must not exceed the
// string's: resize would then add NULs instead of cutting.
std::string cut(std::string s, size_t length) {
  s.resize(length);
  return s;
}

// Each fault found in a real file: the file, the fault, its severity and words its message
// must hold (the numbers the file's README gives).
struct RealCase {
  const char* file;
  FaultKind kind;
  Severity severity;
  // Each word is sought by itself, so the message may change its wording and order around the
  // figures, but must keep the figures.
  std::vector<std::string> words;
};

// Asks only that the listed fault is among those found, since a file may have several:
// font9x15.fnt stands here for its wrapped count and again for its dead blocks. The figures fit
// together: the 1184 spare bytes of shnmk16.fnt are 37 glyphs of 32 bytes, the 6480 of
// unscii-8.fnt 405 glyphs of 16.
TEST(Check, FindsTheFaultsOfRealFiles) {
  const std::vector<RealCase> cases = {
      {"font12x13ja.fnt", FaultKind::wrapped_count, Severity::error, {"107", "4203"}},
      {"font9x15.fnt", FaultKind::wrapped_count, Severity::error, {"says 1 ", "513"}},
      {"shnmk16.fnt", FaultKind::trailing_data, Severity::error, {"1184 bytes", "37 glyphs"}},
      {"unscii-8.fnt", FaultKind::trailing_data, Severity::error, {"6480 bytes", "405 glyphs"}},
      {"font7x14.fnt", FaultKind::dead_blocks, Severity::warning, {"102 blocks FFFF-FFFF"}},
      {"font9x15.fnt", FaultKind::dead_blocks, Severity::warning, {"361 blocks"}},
      {"MDA_9x14.fnt", FaultKind::not_shift_jis, Severity::note, {"113 of 113", "Unicode"}},
      {"ib8x8u.fnt", FaultKind::not_shift_jis, Severity::note, {"Unicode"}},
      {"ILGZ32XB.FNT", FaultKind::over_editor_size, Severity::note, {"24 x 24"}},
      {"ILGH32XB.FNT", FaultKind::over_editor_size, Severity::note, {"24 x 24"}},
  };
  for (const RealCase& c : cases) {
    const std::filesystem::path path = fixture_font(c.file);
    const fontx::Reading r = reading_of(read_file(path));
    const fontx::Fault* f = find(r, c.kind);
    // An assertion, not an expectation, because the lines below read through f; a missing fault
    // ends the whole test here, and the later cases are not run.
    ASSERT_NE(f, nullptr) << c.file << " " << fontx::fault_name(c.kind);
    EXPECT_EQ(f->severity, c.severity) << c.file;
    for (const std::string& w : c.words)
      EXPECT_NE(f->message.find(w), std::string::npos) << c.file << ": " << f->message;
  }
  // The count is stored in one byte, so 4203 blocks are written as 4203 - 16 * 256 = 107, the
  // figure the wrapped-count message quotes. The reading must hold the count worked out, not the
  // one stored.
  EXPECT_EQ(reading_of(read_file(fixture_font("font12x13ja.fnt"))).block_count, 4203u);
  EXPECT_EQ(reading_of(read_file(fixture_font("font12x13ja.fnt"))).glyph_count, 19207u);
}

// Notes are allowed: MDA_9x14.fnt and the 32-dot fonts each have one in the test above, and check
// still exits with 0 for them. The expected size must equal the real one exactly, so a single byte
// too many or too few would show.
TEST(Check, WellFormedRealFilesHaveNoErrorOrWarning) {
  for (const char* name :
       {"ILGH16XB.FNT", "font6x8.fnt", "font5x7-ISO8859-1.fnt", "font7x14-JISX0201.1976-0.fnt",
        "font9x15-ISO8859-1.fnt", "font10x20-ISO8859-1.fnt", "ILGH24XB.FNT", "ILGH24XF.FNT",
        "ILGH32XB.FNT", "ILGZ16XB.FNT", "ILGZ24XB.FNT", "ILGZ32XB.FNT", "MDA_9x14.fnt",
        "ib8x8u.fnt"}) {
    const std::filesystem::path path = fixture_font(name);
    const fontx::Reading r = reading_of(read_file(path));
    EXPECT_FALSE(r.has(Severity::error) || r.has(Severity::warning)) << name;
    EXPECT_EQ(r.expected_size, r.size) << name;
    EXPECT_EQ(kdj_font({"check", path.string()}).status, 0) << name;
  }
  // The full grid is 94 blocks of 94 codes each, 94 * 94 = 8836 glyphs.
  const fontx::Reading grid = reading_of(read_file(fixture_font("ILGZ16XB.FNT")));
  EXPECT_EQ(grid.block_count, 94u);
  EXPECT_EQ(grid.glyph_count, 8836u);
  EXPECT_FALSE(grid.unicode_codes);
}

// Fixtures for the faults no real file has.
struct FixtureCase {
  const char* what;
  std::string bytes;
  FaultKind kind;
  Severity severity;
  // One phrase that must stand in the message whole, unlike the separate words of a RealCase.
  std::string words;
};

TEST(Check, FindsTheFaultsOfFixtures) {
  // Both blocks together hold 63 + 45 = 108 glyphs of 32 bytes after 18 bytes of header and count
  // and 8 of table, 3482 bytes in all. The cuts below rest on this: 100 bytes fewer leave 3356
  // bytes of glyphs, 104 whole ones and a part, so 4 are missing.
  const std::string sjis = fontx2_double("SJIS", 16, 16, {{0x8140, 0x817E}, {0x8180, 0x81AC}});
  const std::string single = fontx2_single("SINGLE", 8, 16);
  // The variants patch the header in place: the name is the eight bytes from 6, the width byte 14,
  // the code type byte 16. Replacing the name by exactly eight bytes keeps everything after it
  // where it was.
  std::string zero = single;
  zero[14] = 0;
  std::string blank_name = single;
  blank_name.replace(6, 8, std::string(8, '\0'));
  std::string type_two = sjis;
  type_two[16] = 2;
  // Each case differs from a sound font in the one respect it names. A cut to 20 bytes ends two
  // bytes into the first table entry, so 0 of 2 blocks are whole. 8140-8150 and 8148-8160 share
  // nine codes and overlap, while 8151 merely continues 8150 and touches. The 8836 * 32 bytes are
  // no multiple of 256, so no single-byte font fits them, but a 16x16 grid does; 1001 bytes fit
  // neither.
  const std::vector<FixtureCase> cases = {
      {"truncated double-byte", cut(sjis, sjis.size() - 100), FaultKind::truncated, Severity::error,
       "4 glyphs are missing"},
      {"short single-byte", cut(single, 17 + 16 * 200 + 3), FaultKind::short_single_byte,
       Severity::error, "holds 200 of its 256 glyphs"},
      {"table past the end", cut(sjis, 20), FaultKind::table_truncated, Severity::error,
       "0 of 2 blocks"},
      {"reversed", fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8260, 0x8250}}, 2),
       FaultKind::reversed_blocks, Severity::warning, "8260-8250"},
      {"overlapping", fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8148, 0x8160}}, 2),
       FaultKind::overlapping_blocks, Severity::warning, "8148-8160"},
      {"repeated", fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8140, 0x8150}}, 2),
       FaultKind::repeated_blocks, Severity::warning, "8140-8150"},
      {"out of order", fontx2_table(16, 16, {{0x8240, 0x8250}, {0x8140, 0x8150}}, 2),
       FaultKind::unordered_blocks, Severity::warning, "8140-8150"},
      {"touching", fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8151, 0x8160}}, 2),
       FaultKind::touching_blocks, Severity::note, "1 block continues"},
      {"width 0", zero, FaultKind::zero_size, Severity::error, "0 x 16"},
      {"blank name", blank_name, FaultKind::blank_name, Severity::note, "blank"},
      {"code type 2", type_two, FaultKind::unknown_code_type, Severity::error, "code type 2"},
      {"empty table", fontx2_double("NONE", 16, 16, {}), FaultKind::no_blocks, Severity::warning,
       "empty"},
      {"not Shift-JIS", fontx2_double("X", 16, 16, {{0x8140, 0x817E}, {0x2000, 0x20FF}}),
       FaultKind::not_shift_jis, Severity::note, "1 of 2 blocks"},
      {"empty file", "", FaultKind::empty_file, Severity::error, "empty"},
      {"short header", "FONTX2abc", FaultKind::short_header, Severity::error, "inside the header"},
      {"headerless", headerless(16), FaultKind::no_signature, Severity::error,
       "likely 8x16 single-byte or 16x8 single-byte"},
      {"headerless grid", std::string(8836 * 32, '\x55'), FaultKind::no_signature, Severity::error,
       "16x16 double-byte grid"},
      {"random length", std::string(1001, 'x'), FaultKind::no_signature, Severity::error,
       "fits no headerless font"},
  };
  // Other faults may come along with the one sought; the check that sound fonts have none at all
  // is made at the end of the test.
  for (const FixtureCase& c : cases) {
    const fontx::Reading r = reading_of(c.bytes);
    const fontx::Fault* f = find(r, c.kind);
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(f->severity, c.severity) << c.what;
    EXPECT_NE(f->message.find(c.words), std::string::npos) << c.what << ": " << f->message;
  }
  // A table cut short leaves no glyph: what follows it is the rest of the table.
  const std::string cut_table = cut(sjis, 18 + 4 + 2);
  // The source is kept here, not made inside reading_of, because load goes back to it for the
  // glyphs.
  fontx::MemorySource cut_source(cut_table);
  const fontx::Reading cut_reading = fontx::read(cut_source);
  // The 24 bytes hold the first entry and half of the second. The glyphs would begin after both,
  // at 18 + 2 * 4 = 26, past the end of the file, so the start is reckoned from the stated count
  // and not from the entries that could be read.
  EXPECT_EQ(cut_reading.table.size(), 1u);
  EXPECT_EQ(cut_reading.glyphs_at, 26u);
  EXPECT_EQ(fontx::load(cut_reading, cut_source)->glyph_count(), 0u);
  // A sound fixture has no fault of any kind.
  EXPECT_TRUE(reading_of(sjis).faults.empty());
  // The cut and patched fixtures above are made from these two fonts, so their faults come from
  // the change and not from the font beneath.
  EXPECT_TRUE(reading_of(single).faults.empty());
}

// Wrapped counts with a reversed block among the extra entries. The count is sought only as
// far as the bytes left over could hold blocks of an entry and a glyph each: past that, reversed
// blocks holding nothing would let almost any length fit some count.
TEST(Check, WrappedCountsWithAReversedExtraBlock) {
  // 257 blocks of one code each: the least number that wraps in a way that still states a block,
  // since 257 - 256 = 1 is what the count byte holds. The first block is left alone in every
  // variant, as it is the one the stored count covers.
  CodeBlocks blocks;
  for (uint16_t i = 0; i < 257; ++i)
    blocks.push_back({static_cast<uint16_t>(0x8240 + i), static_cast<uint16_t>(0x8240 + i)});
  // The second entry is the first one past the stated count, so whatever is put there is seen only
  // if the wrapped count is worked out.
  CodeBlocks empty = blocks, held = blocks, beyond = blocks;
  // The glyph lost here is made up by the next block, so the total stays 257. Past the one stated
  // block there are then 256 * 4 bytes of entries and 256 * 16 of glyphs, 5120 in all, just enough
  // for 256 more blocks at 20 bytes each.
  empty[1] = {0x8150, 0x8141};  // holds nothing; the next block holds two codes
  empty[2] = {0x8151, 0x8152};
  held[1] = {0x8141, 0x8142};  // stored the other way round below
  // Here nothing makes up for the lost glyph: 256 * 4 + 255 * 16 = 5104 bytes are left over, which
  // at 20 bytes a block reach only 255 more. A count of 257 is therefore not tried, and the stored
  // 1 stands with the rest as trailing data.
  beyond[1] = {0x8150, 0x8141};
  std::string held_bytes = fontx2_table(8, 16, held, 257);
  // The table starts at byte 18, so the second entry is bytes 22 to 25, the first code in 22 and
  // 23 and the last in 24 and 25. Swapping both pairs turns 8141-8142 into 8142-8141 after the
  // glyphs were laid out, so its two glyphs are still in the file.
  std::swap(held_bytes[22], held_bytes[24]);
  std::swap(held_bytes[23], held_bytes[25]);
  struct Case {
    const char* what;
    std::string bytes;
    size_t block_count;
    // A reversed block whose glyphs are in the file is an error, one that holds nothing a warning.
    // No value means the entry lies past the count settled on, so it must not be reported at all.
    std::optional<Severity> reversed;  // the reversed block's fault, when it is seen
    FaultKind length_fault;
  };
  const Case cases[] = {
      {"reversed and empty", fontx2_table(8, 16, empty, 257), 257, Severity::warning,
       FaultKind::wrapped_count},
      {"reversed, holding its codes", held_bytes, 257, Severity::error, FaultKind::wrapped_count},
      {"past what blocks of a glyph each could reach", fontx2_table(8, 16, beyond, 257), 1,
       std::nullopt, FaultKind::trailing_data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fontx::Reading r = reading_of(c.bytes);
    EXPECT_EQ(r.block_count, c.block_count);
    EXPECT_EQ(r.table.size(), c.block_count);
    EXPECT_NE(find(r, c.length_fault), nullptr);
    const fontx::Fault* reversed = find(r, FaultKind::reversed_blocks);
    // Compares presence both ways, so a reversed fault reported where none is expected fails as
    // well as a missing one; it must also pass before the severity is read.
    ASSERT_EQ(reversed != nullptr, c.reversed.has_value());
    if (reversed) {
      EXPECT_EQ(reversed->severity, *c.reversed);
    }
  }
}

TEST(Check, HeaderlessShapesComeFromTheLength) {
  const fontx::Reading r = reading_of(headerless(16));
  // All three shapes take 16 bytes a glyph: 1 byte a row by 16 rows, 2 by 8, 4 by 4. A row of 24
  // dots takes 3 bytes, which does not divide 16, so that width is absent. The narrowest shape
  // comes first.
  ASSERT_EQ(r.shapes.size(), 3u);  // 8x16, 16x8, 32x4
  EXPECT_EQ(r.shapes[0].width, 8);
  EXPECT_EQ(r.shapes[0].height, 16);
  EXPECT_EQ(r.shapes[2].width, 32);
  EXPECT_EQ(r.shapes[2].height, 4);
  EXPECT_FALSE(r.has_header);
}

TEST(Check, ReportShowsEveryFieldAndExitStatusFollowsTheWorstSeverity) {
  const std::filesystem::path dir = temp_dir();
  const std::string sound = (dir / "SOUND.FNT").string(), warn = (dir / "WARN.FNT").string(),
                    bad = (dir / "BAD.FNT").string();
  write_file(sound, fontx2_double("SOUND", 16, 16, {{0x8140, 0x817E}}));
  // The same block twice is a warning and no more, which makes this the file for exit status 1.
  write_file(warn, fontx2_table(16, 16, {{0x8140, 0x8150}, {0x8140, 0x8150}}, 2));
  std::string wrapped = fontx2_double("WRAP", 8, 8, {});
  // The codes are two apart, so that no block touches or overlaps the next and the wrapped count
  // is the fault to be seen. 300 blocks are stored as 300 - 256 = 44, the number the report must
  // quote beside the true one.
  CodeBlocks many;
  for (uint16_t c = 0; c < 300; ++c)
    many.push_back({static_cast<uint16_t>(c * 2), static_cast<uint16_t>(c * 2)});
  write_file(bad, fontx2_table(8, 8, many, 300));

  Outcome r = kdj_font({"check", sound});
  EXPECT_EQ(r.status, 0);
  // The whole report is compared, so any new or reworded field has to be entered here. The length
  // is 18 bytes of header and count, 4 of table and 63 * 32 of glyphs, 2038.
  EXPECT_EQ(r.out, sound +
                       "\n  signature:  FONTX2\n  name:       \"SOUND\" (padded with blanks)\n"
                       "  size:       16 x 16 dots, 32 bytes a glyph\n"
                       "  code type:  1 (double-byte, Shift-JIS)\n  blocks:     1\n"
                       "  glyphs:     63\n  length:     2038 bytes, expected 2038\n"
                       "  result:     sound\n");
  EXPECT_EQ(kdj_font({"check", warn}).status, 1);
  r = kdj_font({"check", bad});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("  blocks:     300 (the count byte says 44)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  error: wrapped-count: "), std::string::npos);
  // Several files: one report each, the worst status.
  r = kdj_font({"check", sound, warn});
  EXPECT_EQ(r.status, 1);
  // Reports are parted by one blank line, and the second opens with its path on a line of its own.
  EXPECT_NE(r.out.find("\n\n" + warn + "\n"), std::string::npos);

  r = kdj_font({"info", sound, bad});
  EXPECT_EQ(r.status, 2);
  // info gives one line a file in the order of the arguments, which is why the lines can be taken
  // by index.
  EXPECT_EQ(split_lines(r.out).at(0),
            sound +
                ": \"SOUND\" (padded with blanks), 16x16, double-byte, Shift-JIS, 1 block, 63 "
                "glyphs: sound");
  EXPECT_NE(split_lines(r.out).at(1).find("300 blocks, 300 glyphs: 1 error"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(Check, JsonIsOneObjectALine) {
  const std::filesystem::path path = fixture_font("font9x15.fnt");
  const std::filesystem::path dir = temp_dir();
  const std::string odd = (dir / "na\"me\\\x81.fnt").string();
  // The length is passed along with the literal because the name holds NULs, at which a plain C
  // string would end. The file name has a quote, a backslash and a byte that is no UTF-8, the
  // three things JSON cannot carry as they are.
  write_file(odd, fontx2_single(std::string("\x83\x41\0\0\0\0\0\0", 8), 8, 8));
  Outcome r = kdj_font({"check", "--json", path.string(), odd});
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const std::string& j = lines[0];
  // The fields agree with one another: 9 dots take 2 bytes a row, so 15 rows make 30 bytes a
  // glyph, and 18 + 513 * 4 + 4776 * 30 = 145350 is the expected length. That it equals the real
  // length shows that the worked-out count of 513, not the stored 1, was used.
  for (const char* field :
       {"\"signature\":\"FONTX2\"", "\"has_signature\":true", "\"name\":\"MISC    \"",
        "\"name_hex\":\"4d49534320202020\"", "\"name_padding\":\"blanks\"", "\"width\":9",
        "\"height\":15", "\"code_type\":1", "\"bytes_per_glyph\":30", "\"stored_block_count\":1",
        "\"block_count\":513", "\"glyphs\":4776", "\"unicode_codes\":true",
        "\"expected_length\":145350", "\"length\":145350", "\"shapes\":[]",
        "{\"severity\":\"error\",\"kind\":\"wrapped-count\",\"message\":\"the block count",
        "\"result\":\"errors\"", "\"blocks\":[[32,126],"}) {
    EXPECT_NE(j.find(field), std::string::npos) << field;
  }
  EXPECT_EQ(j.front(), '{');
  EXPECT_EQ(j.back(), '}');
  // Bytes that are not UTF-8 are escaped as lone surrogates; quotes and backslashes too.
  EXPECT_NE(lines[1].find("na\\\"me\\\\\\udc81.fnt"), std::string::npos) << lines[1];
  // A byte that is not UTF-8 becomes DC00h plus the byte, so 83h is written as udc83. The 41h
  // after it is a plain A, and the NULs that pad the name are kept as escapes.
  EXPECT_NE(lines[1].find("\"name\":\"\\udc83A\\u0000"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"name_padding\":\"nuls\""), std::string::npos);
  // Python's JSON reader takes every line.
  ASSERT_TRUE(on_path("python3")) << "python3 is not installed";
  write_file(dir / "lines.json", r.out);
  Outcome py = program({"python3", "-c",
                        "import json,sys\nfor l in open(sys.argv[1]): o = json.loads(l); "
                        "print(o['block_count'], len(o['blocks']), o['name_padding'])",
                        (dir / "lines.json").string()});
  // All 513 blocks must be listed, with no shortening for a long table. A single-byte font has no
  // table, so it gives a count of 0 and an empty list, not a missing field that would make the
  // script fail.
  EXPECT_EQ(py.out, "513 513 blanks\n0 0 nuls\n") << py.err;
  std::filesystem::remove_all(dir);
}

TEST(Check, FilesThatAreNotFontsFailCleanly) {
  const std::filesystem::path dir = temp_dir();
  const std::string fifo = (dir / "fifo").string(), empty = (dir / "empty").string(),
                    missing = (dir / "missing").string(), noise = (dir / "noise").string();
  // Opening a FIFO for reading waits until someone opens it for writing, and nobody does here. A
  // command that opened it in the ordinary way before looking at its type would hang this test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  write_file(empty, "");
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(12);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  write_file(noise, bytes);
  struct Case {
    std::string path, message;
  };
  for (const Case& c : std::vector<Case>{{dir.string(), "is a directory"},
                                         {fifo, "not a regular file"},
                                         {missing, "No such file or directory"}}) {
    for (const char* command : {"check", "info", "repair", "export"}) {
      std::vector<std::string> args = {command, c.path};
      // These two are given an output so that the input is what they fail on, not a missing
      // option.
      if (std::string(command) == "repair" || std::string(command) == "export")
        args.insert(args.end(), {"-o", (dir / "out.bdf").string()});
      Outcome r = kdj_font(args);
      EXPECT_EQ(r.status, 2) << command << " " << c.path;
      // The four commands must give the same message, name and reason and nothing more, with no
      // usage text after it.
      EXPECT_EQ(r.err, "kdj-font: " + c.path + ": " + c.message + "\n") << command;
    }
  }
  // An empty file or one of noise can be read, so check reports its fault on standard output.
  // Export and repair below have nothing to work on and refuse on standard error instead.
  Outcome r = kdj_font({"check", empty});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("error: empty-file"), std::string::npos);
  r = kdj_font({"check", noise});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("error: no-signature"), std::string::npos);
  for (const std::string& path : {empty, noise}) {
    r = kdj_font({"export", path, "-o", (dir / "x.png").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot export"), std::string::npos) << r.err;
    r = kdj_font({"repair", path, "-o", (dir / "x.fnt").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot be repaired"), std::string::npos) << r.err;
  }
  // Looked at after both inputs were tried: a refusal must not leave an empty or half-written
  // output behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "x.fnt"));
  std::filesystem::remove_all(dir);
}

// A sparse 4 GiB file with a header that promises a small font: only the header is read.
TEST(Check, HugeFileIsCheckedWithoutLoadingIt) {
  const std::filesystem::path dir = temp_dir();
  const std::string path = (dir / "huge.fnt").string();
  write_file(path, fontx2_double("HUGE", 16, 16, {{0x8140, 0x817E}}));
  // Growing a file with truncate adds a hole that reads as zeros and takes no disk space. The
  // constant is an off_t because 4 shifted by 30 does not fit a 32-bit int.
  ASSERT_EQ(::truncate(path.c_str(), off_t{4} << 30), 0);
  const auto start = std::chrono::steady_clock::now();
  Outcome r = kdj_font({"check", "--json", path});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("\"length\":4294967296"), std::string::npos);
  EXPECT_NE(r.out.find("trailing-data"), std::string::npos);
  r = kdj_font({"export", path, "-o", (dir / "huge.bdf").string()});
  // Trailing data is an error to check but no hindrance to export, which writes the 63 glyphs the
  // table names and leaves the rest alone.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(read_file(dir / "huge.bdf").find("CHARS 63\n"), std::string::npos);
  // A headerless sparse file: shapes from the length, nothing read past the header.
  const std::string blank = (dir / "blank").string();
  write_file(blank, "");
  ASSERT_EQ(::truncate(blank.c_str(), off_t{4} << 30), 0);
  r = kdj_font({"check", blank});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("no-signature"), std::string::npos);
  // Seconds would mean the file was read; the bound only guards against a hang.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  std::filesystem::remove_all(dir);
}

TEST(Check, UsageErrorsAndHelp) {
  // Without a command the usage goes to standard error with status 2; asked for with --help it
  // goes to standard output with status 0.
  Outcome r = kdj_font({});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("Usage: kdj-font COMMAND"), std::string::npos);
  r = kdj_font({"--help"});
  EXPECT_EQ(r.status, 0);
  for (const char* c : {"check", "info", "repair", "export", "new", "convert"}) {
    // The line break and indent before the name and the blank after it make sure the command has
    // its own entry in the list and is not just mentioned in a sentence.
    EXPECT_NE(r.out.find(std::string("\n  ") + c + " "), std::string::npos) << c;
    EXPECT_EQ(kdj_font({c, "--help"}).status, 0) << c;
  }
  r = kdj_font({"export", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--descent N"), std::string::npos);
  r = kdj_font({"frobnicate", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: unknown command 'frobnicate'; kdj-font --help lists them\n");
  r = kdj_font({"check", "--bogus", "x"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "kdj-font: check: unknown option --bogus\nUsage: kdj-font check [--json] FILE...\n"
            "Try 'kdj-font check --help' for more information.\n");
  r = kdj_font({"check"});
  EXPECT_EQ(r.status, 2);
  // The option is given in its short form, but the message names it in the long one.
  r = kdj_font({"export", "a.fnt", "-o"});
  EXPECT_TRUE(
      r.err.starts_with("kdj-font: export: --output needs a value\nUsage: kdj-font export "))
      << r.err;
}

// Whole glyphs past the table: the note says where the evidence puts them and how strongly,
// each piece of evidence with its figures.
TEST(Check, SaysWhereTheEvidencePutsGlyphsNoTableEntryNames) {
  const std::filesystem::path dir = temp_dir();
  // MDA_9x14.fnt with its first entry (0000-007F) taken out of the table: its 128 glyphs now
  // stand before the first stated block's, which begins at 00A0.
  std::string mda = read_file(fixture_font("MDA_9x14.fnt"));
  // Byte 17 is the block count, lowered from 113 to 112, and bytes 18 to 21 are the entry dropped.
  // The glyphs stay as they were, so 128 of them, at 28 bytes each, are now more than the table
  // accounts for.
  std::string no_first = mda.substr(0, 17) + static_cast<char>(mda[17] - 1) + mda.substr(22);
  write_file(dir / "nofirst.fnt", no_first);
  struct Case {
    std::string path, fonts;
    std::vector<std::string> words;
  };
  // This path is never created, so a case that names it has no reference font and must rest on the
  // glyphs themselves.
  const std::string none = (dir / "none").string();
  const std::vector<Case> cases = {
      {fixture_font("unscii-8.fnt").string(),
       none,
       {"note: missing-block: the evidence decisively puts the 405 glyphs with no table entry "
        "before the first block, as U+0001-U+0195",
        "spaces blank, the full block full: 100% of 3",
        "characters that look alike drawn "
        "alike: 99% of 114",
        "kdj-font repair restores the block"}},
      {fixture_font("unscii-8.fnt").string(),
       fixture_font("ib8x8u.fnt").string(),
       {"before the first block, as U+0001-U+0195",
        "glyphs like the reference font's: ", "ib8x8u.fnt)"}},
      {fixture_font("shnmk16.fnt").string(),
       fixture_font("ILGZ16XB.FNT").string(),
       {"note: missing-block: the evidence strongly puts the 37 glyphs with no table entry after "
        "the last, as EA80-EAA4",
        "no run of 37 codes fits before the first block"}},
      // The run just before 00A0 would be 0020-009F: the spaces and look-alikes move it.
      {(dir / "nofirst.fnt").string(),
       none,
       {"before the first block, as U+0000-U+007F",
        "the codes: characters that look alike drawn alike: 98% of 50"}},
  };
  // KDJ_FONTS is set afresh for each case, over the value of the one before, so fonts the user has
  // set up cannot sway the evidence. The ranges match the glyph counts: 0001-0195 is 405 codes,
  // EA80-EAA4 is 37.
  for (const Case& c : cases) {
    ::setenv("KDJ_FONTS", c.fonts.c_str(), 1);
    Outcome r = kdj_font({"check", c.path});
    EXPECT_EQ(r.status, 2) << c.path;
    EXPECT_NE(r.out.find("error: trailing-data: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("a block missing from the table, its glyphs before the first block's or "
                         "after the last's"),
              std::string::npos)
        << r.out;
    for (const std::string& w : c.words)
      EXPECT_NE(r.out.find(w), std::string::npos) << w << "\n" << r.out;
  }
  // What the note says, repair does: the first block comes back, the very file MDA_9x14.fnt.
  ::setenv("KDJ_FONTS", none.c_str(), 1);
  Outcome r =
      kdj_font({"repair", (dir / "nofirst.fnt").string(), "-o", (dir / "back.fnt").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Comparing whole files shows that the count byte, the entry and the place of the glyphs all
  // came back, not just that the result can be read.
  EXPECT_TRUE(read_file(dir / "back.fnt") == mda);
  ::unsetenv("KDJ_FONTS");
  std::filesystem::remove_all(dir);
}

// Above 24 dots the note says which readers take the size; unordered blocks say what differs.
TEST(Check, SizeAndOrderNotesSayWhatReadersDo) {
  struct Case {
    int width, height;
    const char* words;
  };
  // The three sizes fall on either side of two limits: 32 x 32 takes 4 * 32 = 128 bytes and just
  // fits a 128-byte buffer, 40 x 40 takes 5 * 40 = 200 and still fits a one-byte size, and 64 x 64
  // takes 8 * 64 = 512, which is 0 in one byte.
  for (const Case& c : std::vector<Case>{
           {32, 32,
            "display libraries take it: its glyphs of 128 bytes fit the 128-byte buffers of "
            "nopnop2002's reader and h-nari's file reader (FsFontx), hagl takes glyphs of up "
            "to 255 bytes, and h-nari's ROM reader (RomFontx) reads glyphs of up to 255 x 255 "
            "dots"},
           {40, 40,
            "nopnop2002's reader and h-nari's file reader (FsFontx) cannot read its 200-byte "
            "glyphs (they keep 128-byte glyph buffers, 32 x 32 dots); h-nari's ROM reader "
            "(RomFontx) reads glyphs of up to 255 x 255 dots, and hagl glyphs of up to 255 "
            "bytes"},
           {64, 64,
            "cannot read its 512-byte glyphs (they keep 128-byte glyph buffers, 32 x 32 dots), "
            "nor hagl (it keeps a glyph's size in one byte, which wraps past 255, to 0 at 64 x "
            "64: every code returns another glyph); h-nari's ROM reader (RomFontx) reads"},
       }) {
    const fontx::Reading r =
        reading_of(fontx2_double("BIG", c.width, c.height, {{0x8140, 0x8141}}));
    const fontx::Fault* f = find(r, FaultKind::over_editor_size);
    ASSERT_NE(f, nullptr) << c.width;
    EXPECT_NE(f->message.find(c.words), std::string::npos) << f->message;
  }
  const fontx::Reading unordered =
      reading_of(fontx2_table(16, 16, {{0x8240, 0x8250}, {0x8140, 0x8150}}, 2));
  const fontx::Fault* f = find(unordered, FaultKind::unordered_blocks);
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->message.find("readers that scan the whole table, as the common ones do, find every "
                            "code"),
            std::string::npos)
      << f->message;
  // The message must not carry this broader claim about readers.
  EXPECT_EQ(f->message.find("readers that search the table in order miss codes"),
            std::string::npos);
}

// Dots past a glyph's width are in no reader's picture: check says so (font9x15.fnt has 256).
TEST(Check, NotesDotsPastTheWidth) {
  Outcome r = kdj_font({"check", fixture_font("font9x15.fnt").string()});
  EXPECT_NE(r.out.find("note: padding-dots: 256 glyphs have dots set past the width"),
            std::string::npos)
      << r.out;
  // The font of the same size without such dots must not get the note. At 9 dots a row fills two
  // bytes and leaves 7 bits over, which is where the stray dots sit.
  EXPECT_EQ(
      kdj_font({"check", fixture_font("font9x15-ISO8859-1.fnt").string()}).out.find("padding-dots"),
      std::string::npos);
}

// Names in JSON are lossless: two names that differ in a byte never print alike; the bytes are
// there in hexadecimal too. Text reports show control characters escaped.
TEST(Check, FileNamesAreShownWithoutLoss) {
  const std::filesystem::path dir = temp_dir();
  const std::string font = fontx2_single("N", 8, 8);
  // The first name holds the bare byte FFh, the second the UTF-8 form of U+00FF. A tool that read
  // the bad byte as Latin-1 would print both names alike.
  const std::string raw = (dir / "bad\xff.fnt").string(),
                    latin = (dir / "bad\xc3\xbf.fnt").string(),
                    control = (dir / "red\x1b[31m\nx.fnt").string();
  for (const std::string& p : {raw, latin, control}) write_file(p, font);
  Outcome r = kdj_font({"check", "--json", raw, latin});
  const std::vector<std::string> lines = split_lines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("bad\\udcff.fnt\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("bad\xc3\xbf.fnt\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[0].find("\"file_hex\":\""), std::string::npos);
  // The hexadecimal field holds the whole path, so only its end, the file name and the closing
  // quote, can be matched here.
  EXPECT_NE(lines[0].find("626164ff2e666e74\""), std::string::npos) << lines[0];
  // Without Python this part is passed over; the checks above have already looked at the escapes
  // themselves.
  if (on_path("python3")) {
    write_file(dir / "lines.json", r.out);
    Outcome py = program({"python3", "-c",
                          "import json,sys,os\nfor l in open(sys.argv[1]): o = json.loads(l); "
                          "print(os.fsencode(o['file']) == bytes.fromhex(o['file_hex']))",
                          (dir / "lines.json").string()});
    // os.fsencode turns the lone surrogates back into their bytes, so this shows that a script can
    // get from the JSON name to the real file.
    EXPECT_EQ(py.out, "True\nTrue\n") << py.err;
  }
  for (const char* command : {"check", "info"}) {
    r = kdj_font({command, control});
    // The raw escape byte must not reach the terminal, where it would change colours, and the line
    // break must not split the report's line.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << command;
    EXPECT_NE(r.out.find("red\\x1B[31m\\x0Ax.fnt"), std::string::npos) << command << r.out;
  }
  r = kdj_font({"check", (dir / "gone\x07").string()});
  // The name of a file that cannot be opened is escaped in the error message too, not just in
  // reports.
  EXPECT_NE(r.err.find("gone\\x07: No such file"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

// check - and info - read standard input, a file or a pipe.
TEST(Check, DashReadsStandardInput) {
  const std::filesystem::path dir = temp_dir();
  const std::string font = (dir / "f.fnt").string();
  write_file(font, fontx2_double("STDIN", 16, 16, {{0x8140, 0x817E}}));
  // The callback puts the open file on descriptor 0, where the tool reads when it is given a dash.
  // This is input that has a length and can be read at any place, unlike the pipe below.
  Outcome from_file = kdj_font_program({"info", "-"}, [&] {
    int fd = ::open(font.c_str(), O_RDONLY);
    ::dup2(fd, 0);
  });
  EXPECT_EQ(from_file.status, 0) << from_file.err;
  EXPECT_EQ(from_file.out,
            "standard input: \"STDIN\" (padded with blanks), 16x16, double-byte, "
            "Shift-JIS, 1 block, 63 glyphs: sound\n");
  // The font and the tool reach the shell as $0 and $1, not as part of the script, so blanks in
  // either path do no harm. The status of a pipeline is that of its last command, here check.
  Outcome piped =
      program({"sh", "-c", "cat \"$0\" | \"$1\" check -", font, KDJ_BINARY_DIR "/kdj-font"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out.starts_with("standard input\n  signature:  FONTX2\n")) << piped.out;
  // A pipe cannot tell its length beforehand, yet the report must give the same 2038 bytes as for
  // a file.
  EXPECT_NE(piped.out.find("length:     2038 bytes, expected 2038"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
