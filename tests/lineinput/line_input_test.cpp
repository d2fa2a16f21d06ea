#include "screen/line_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codemap/harness.h"

namespace kdj {
namespace {

using namespace kdjtest;

const Bytes kA = "\x88\x9F";   // 亜: its trail byte is in the lead byte range
const Bytes kA2 = "\x88\xA0";  // 唖

struct EditCase {
  const char* name;
  Bytes text;
  int cursor;
  int insert;
  std::vector<Bytes> keys;
  Bytes want;
  int want_cursor;
};

std::vector<EditCase> edit_cases() {
  return {
      {"OverwriteTwoLetters", "        ", 1, 0, {"A", "B"}, "AB      ", 3},
      {"InsertPushesLastByteOut", "ABCDEFGH", 1, 1, {"X"}, "XABCDEFG", 2},
      {"BackspaceAtFirstDoesNothing", "ABCDEFGH", 1, 0, {"\x08"}, "ABCDEFGH", 1},
      {"BackspaceDeletesLeft", "ABCDEFGH", 3, 0, {"\x08"}, "ACDEFGH ", 2},
      {"DelOnLastCharacter", "ABCDEFGH", 8, 0, {key::del}, "ABCDEFG ", 8},
      {"RightStopsOnLast", "        ", 1, 0, std::vector<Bytes>(10, key::right), "        ", 8},
      {"CtrlDStopsOnLast", "ABC", 2, 0, {"\x04", "\x04", "\x04"}, "ABC", 3},
      {"LeftStopsOnFirst", "ABCDEFGH", 2, 0, {key::left, "\x13", key::left}, "ABCDEFGH", 1},
      {"DoubleByteCutAtEndBecomesBlank", "ABCDEFGH", 8, 0, {kA}, "ABCDEFG ", 8},
      {"InsertDoubleByteCutAtEnd", "ABCDEFGH", 8, 1, {kA}, "ABCDEFG ", 8},
      {"InsertDoubleByteFitsAtEnd", "ABCDEFGH", 7, 1, {kA}, "ABCDEF" + kA, 7},
      {"DeleteDoubleByteShiftsTwo", "A" + kA + "BCDEF", 2, 0, {key::del}, "ABCDEF  ", 2},
      {"SingleOverDoubleShiftsOne", "A" + kA + "BCDEF", 2, 0, {"X"}, "AXBCDEF ", 3},
      {"DoubleOverSingleDropsLastByte", "ABCDEFGH", 1, 0, {kA}, kA + "BCDEFG", 2},
      {"FourDoubleByteFillExactly", "        ", 1, 0, {kA, kA2, kA, kA}, kA + kA2 + kA + kA, 4},
      {"MoveOverDoubleByte",
       kA + kA2 + "AB",
       1,
       0,
       {key::right, key::right, "X"},
       kA + kA2 + "XB",
       4},
      {"KeysThatMeanNothing",
       "ABCDEFGH",
       3,
       0,
       {key::up, key::down, key::home, key::end, key::f1, "\x01", "\x1b", "\x1f", "\x0d"},
       "ABCDEFGH",
       3},
      {"Byte7FIsPut",
       "ABCD",
       1,
       0,
       {"\x7f"},
       "\x7f"
       "BCD",
       2},
      {"InsTogglesThenInserts", "ABCD", 2, 0, {key::ins, "X"}, "AXBC", 3},
  };
}

class EditLine : public testing::TestWithParam<EditCase> {};

TEST_P(EditLine, Applies) {
  const EditCase& c = GetParam();
  Harness h;
  h.p.screen.field_cursor = static_cast<uint8_t>(c.cursor);
  h.p.screen.insert_mode = static_cast<uint8_t>(c.insert);
  Bytes text = c.text;
  for (const Bytes& k : c.keys) edit_line(h.p, text, k);
  EXPECT_EQ(text, c.want);
  EXPECT_EQ(text.size(), c.text.size());
  EXPECT_EQ(h.p.screen.field_cursor, c.want_cursor);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditLine, testing::ValuesIn(edit_cases()),
                         [](const testing::TestParamInfo<EditCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(StartsWithLeadByte, LeadRanges) {
  EXPECT_EQ(starts_with_lead_byte(""), 0);
  EXPECT_EQ(starts_with_lead_byte("A"), 0);
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_EQ(starts_with_lead_byte(Bytes(1, char(b))), 1);
  for (int b : {0x80, 0xA0, 0xDF, 0xFD}) EXPECT_EQ(starts_with_lead_byte(Bytes(1, char(b))), 0);
}

TEST(InputLine, EndsOnEnterWithTheEdits) {
  Harness h;
  Bytes text(8, ' ');
  Bytes key;
  h.keys({"A", "B", "\r"});
  input_line(h.p, text, key, 14, 30);
  EXPECT_EQ(text, "AB      ");
  EXPECT_EQ(key, "\r");
  EXPECT_EQ(get_highlight_index(h.p), 0);
}

TEST(InputLine, EscKeepsTheEditsForTheCaller) {
  Harness h;
  Bytes text = "ABCDEFGH";
  Bytes key;
  h.keys({key::right, "Z", "\x1b"});
  input_line(h.p, text, key, 14, 30);
  EXPECT_EQ(text, "AZCDEFGH");
  EXPECT_EQ(key, "\x1b");
}

TEST(InputLine, DoubleByteCharacterArrivesAsTwoKeys) {
  Harness h;
  Bytes text(6, ' ');
  Bytes key;
  h.keys({kA, "1", "\r"});
  input_line(h.p, text, key, 14, 26);
  EXPECT_EQ(text, kA + "1   ");
}

TEST(InputLine, CursorStartsOnFirstAndInsertModeLastsForTheRun) {
  Harness h;
  Bytes text = "ABCD";
  Bytes key;
  h.keys({key::right, key::right, key::ins, "\r"});
  input_line(h.p, text, key, 14, 30);
  EXPECT_EQ(get_insert_mode(h.p), 1);
  h.keys({"X", "\r"});
  input_line(h.p, text, key, 14, 26);
  EXPECT_EQ(text, "XABC");  // a new field starts on position 1, still in insert mode
}

}  // namespace
}  // namespace kdj
