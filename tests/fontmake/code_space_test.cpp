// The code spaces the user names: which codes, in which coding, and what a text leaves out.
#include "fontmake/code_space.h"

#include <gtest/gtest.h>

#include "codes/unicode.h"
#include "fontmake/bdf_reader.h"
#include "fontmake/drawing.h"

namespace fontmake {
namespace {

// One row of the table: `spec` is parsed with no text beside it, and `unicode` asks for a
// Unicode-coded font. The count is exact, while `first` need only list enough codes to pin the
// start.
struct SpecCase {
  std::string spec;
  bool unicode;
  Coding coding;
  size_t count;
  std::vector<uint16_t> first;  // the first codes
  uint16_t last;
};

class Specs : public testing::TestWithParam<SpecCase> {};

TEST_P(Specs, NameTheirCodes) {
  const SpecCase& c = GetParam();
  codes::UnicodeCodes codes;
  result::Result<CodeSpace, CodeError> parsed = parse_codes({c.spec, {}, c.unicode}, codes);
  ASSERT_TRUE(parsed) << parsed.message();
  const CodeSpace& space = *parsed;
  EXPECT_EQ(space.coding, c.coding);
  // An ASSERT, because the lines below index the list and take its back, which an empty list does
  // not have.
  ASSERT_EQ(space.wanted.size(), c.count);
  for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(space.wanted[i].code, c.first[i]) << i;
  EXPECT_EQ(space.wanted.back().code, c.last);
  // Strictly ascending, so a code named twice is listed once: "JIS0208,level1" still gives 6879
  // codes, as level1 lies within JIS0208.
  for (size_t i = 1; i < space.wanted.size(); ++i)
    ASSERT_LT(space.wanted[i - 1].code, space.wanted[i].code);
}

// The counts check one another: nonkanji, level1 and level2 add up to jis0208, 524 + 2965 + 3390 =
// 6879, and the grid is all 94 x 94 = 8836 cells. The 63 codes past ASCII in jisx0201 are A1h to
// DFh, the 96 in latin1 A0h to FFh. In a Unicode font level1 is ordered by code point, so it
// begins at U+4E00 and not at U+4E9C, which is 889Fh.
INSTANTIATE_TEST_SUITE_P(
    Table, Specs,
    testing::Values(
        SpecCase{"ascii", false, Coding::single_byte, 95, {0x20, 0x21}, 0x7E},
        SpecCase{"jisx0201", false, Coding::single_byte, 95 + 63, {0x20}, 0xDF},
        SpecCase{"latin1", false, Coding::single_byte, 95 + 96, {0x20}, 0xFF},
        SpecCase{"00-1F", false, Coding::single_byte, 32, {0x00, 0x01}, 0x1F},
        SpecCase{"jis0208", false, Coding::shift_jis, 6879, {0x8140, 0x8141}, 0xEAA4},
        SpecCase{"nonkanji", false, Coding::shift_jis, 524, {0x8140}, 0x84BE},
        SpecCase{"level1", false, Coding::shift_jis, 2965, {0x889F, 0x88A0}, 0x9872},
        SpecCase{"level2", false, Coding::shift_jis, 3390, {0x989F}, 0xEAA4},
        SpecCase{"grid", false, Coding::shift_jis, 8836, {0x8140}, 0xEFFC},
        SpecCase{"8140-8142, 82A0", false, Coding::shift_jis, 4, {0x8140, 0x8141, 0x8142}, 0x82A0},
        SpecCase{"817E-8180", false, Coding::shift_jis, 2, {0x817E}, 0x8180},  // 817F is no code
        SpecCase{"U+3041-U+3043", false, Coding::shift_jis, 3, {0x829F, 0x82A0}, 0x82A1},
        SpecCase{"U+3041-U+3043", true, Coding::unicode, 3, {0x3041, 0x3042}, 0x3043},
        SpecCase{"level1", true, Coding::unicode, 2965, {0x4E00}, 0x9F8D},
        SpecCase{"JIS0208,level1", false, Coding::shift_jis, 6879, {0x8140}, 0xEAA4}));

TEST(Specs, FaultsNameTheWord) {
  codes::UnicodeCodes codes;
  // Ranges fail in two ways: ends in the wrong order, or ends that are not hex, give bad_range,
  // but ends of different lengths, 81 and 8142, count as an unknown word.
  const std::pair<const char*, CodeError> cases[] = {{"kanji", CodeError::unknown},
                                                     {"ascii,jis0208", CodeError::mixed},
                                                     {"8142-8140", CodeError::bad_range},
                                                     {"81-8142", CodeError::unknown},
                                                     {"U+30G0", CodeError::bad_points},
                                                     {"zz-zz", CodeError::bad_range},
                                                     {"", CodeError::no_codes}};
  for (const auto& [spec, kind] : cases) {
    result::Result<CodeSpace, CodeError> parsed = parse_codes({spec, {}, false}, codes);
    ASSERT_FALSE(parsed) << spec;
    EXPECT_EQ(parsed.error().kind, kind) << spec << ": " << parsed.message();
    EXPECT_NE(parsed.message(), "") << spec;
  }
  result::Result<CodeSpace, CodeError> parsed = parse_codes({"ascii", {}, true}, codes);
  ASSERT_TRUE(parsed.failed(CodeError::unicode_single_byte));
  EXPECT_NE(parsed.message().find("--unicode is for double-byte fonts"), std::string::npos)
      << parsed.message();
  EXPECT_TRUE(parse_codes({"", {"\xFF"}, false}, codes).failed(CodeError::not_utf8));
}

TEST(Texts, TheirCharactersOnceEachAndWhatTheCodingCannotHold) {
  codes::UnicodeCodes codes;
  const std::string text = "あいあ\nAｱ\t𠮷〜";
  const CodeSpace sjis = parse_codes({"", {text}, false}, codes).value();
  std::vector<uint16_t> got;
  for (const Wanted& w : sjis.wanted) got.push_back(w.code);
  // In code order, not the text's: 〜 comes last in the text but first here, and あ, written twice,
  // is there once. The line feed and the tab are neither wanted nor reported as left out.
  EXPECT_EQ(got, (std::vector<uint16_t>{0x8160, 0x82A0, 0x82A2}));
  EXPECT_EQ(sjis.left_out, (std::vector<uint32_t>{0x41, 0xFF71, 0x20BB7}));

  const CodeSpace unicode = parse_codes({"", {text}, true}, codes).value();
  got.clear();
  for (const Wanted& w : unicode.wanted) got.push_back(w.code);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x41, 0x301C, 0x3042, 0x3044, 0xFF71}));
  EXPECT_EQ(unicode.left_out, std::vector<uint32_t>{0x20BB7});

  const CodeSpace single = parse_codes({"ascii", {text}, false}, codes).value();
  EXPECT_EQ(single.wanted.size(), 95u + 1);  // ｱ joins ASCII
  EXPECT_EQ(single.wanted.back().code, 0xB1);

  // One vector serves the four calls, so the comparison at the end also shows that no refused text
  // leaves points in it.
  std::vector<uint32_t> points;
  EXPECT_FALSE(text_characters("\xC0\x80", points));      // overlong
  EXPECT_FALSE(text_characters("\xED\xA0\x80", points));  // a surrogate
  EXPECT_FALSE(text_characters("\xE3\x81", points));      // cut short
  // The byte order mark is dropped. The literal is split because the A would otherwise be read as
  // a further digit of the last hex escape.
  EXPECT_TRUE(
      text_characters("\xEF\xBB\xBF"
                      "A",
                      points));
  EXPECT_EQ(points, std::vector<uint32_t>{0x41});
}

TEST(BdfReader, PropertiesCharsetAndUnencodedGlyphs) {
  // FAMILY_NAME is the one property, so the line and the charset must come from elsewhere:
  // FONTBOUNDINGBOX 8 8 0 -1 puts one of its eight rows below the baseline, hence 7 and 1.
  const std::string bdf =
      "STARTFONT 2.1\nCOMMENT made by hand\nFONT -misc-x-medium-r-normal--8-80-75-75-c-80-"
      "jisx0201.1976-0\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 1\n"
      "FAMILY_NAME \"Say \"\"hi\"\"\"\nENDPROPERTIES\nCHARS 2\n"
      "STARTCHAR a\nENCODING 65\nDWIDTH 8 0\nBBX 2 1 3 0\nBITMAP\nC0\nENDCHAR\n"
      "STARTCHAR b\nENCODING -1 3\nDWIDTH 8 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\nENDFONT\n";
  FaceReading reading = read_bdf(bdf);
  ASSERT_TRUE(reading) << reading.message();
  const BitmapFace& face = reading->face;
  EXPECT_EQ(face.registry, "JISX0201.1976-0");  // from the XLFD name
  EXPECT_EQ(face.family, "Say \"hi\"");
  EXPECT_EQ(face.ascent, 7);  // from FONTBOUNDINGBOX
  EXPECT_EQ(face.descent, 1);
  EXPECT_EQ(face.pixel_size, 8);
  ASSERT_EQ(face.glyphs.size(), 2u);
  codes::UnicodeCodes codes;
  result::Result<CodedFace, FaceError> indexed = code_face(face, codes);
  ASSERT_TRUE(indexed) << indexed.message();
  const CodedFace& coded = *indexed;
  EXPECT_EQ(coded.unencoded, 1u);
  EXPECT_EQ(coded.native, Coding::single_byte);
  std::string pattern(8, '\0');
  PlacementNotes notes;
  // The box is 2 x 1 at 3, 0: the row C0h moves three dots right to 18h, and with an ascent of 7
  // the row on the baseline is the seventh, index 6.
  place(face.glyphs[0], natural_placement(face, 8, 8), pattern, notes);
  EXPECT_EQ(pattern, std::string("\0\0\0\0\0\0\x18\0", 8));  // on the baseline, 3 dots in
}

}  // namespace
}  // namespace fontmake
