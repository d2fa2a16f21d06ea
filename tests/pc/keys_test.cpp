// A text as the keys that type it, a character at a time, with what each character that types
// nothing lacks: the host front-ends drop such a character, the runner's script fails on it.
#include "pc/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Fault = pc::key::CharacterKeys::Fault;

struct Expected {
  std::string character;
  Fault fault;
  std::vector<std::string> keys;
};

struct Case {
  const char* name;
  std::string utf8;
  std::vector<Expected> characters;
};

TEST(CharacterKeys, EachCharacterItsKeysOrWhatItLacks) {
  const Case cases[] = {
      {"ASCII, control codes too",
       "A \x01",
       {{"A", Fault::none, {"A"}}, {" ", Fault::none, {" "}}, {"\x01", Fault::none, {"\x01"}}}},
      {"half-width katakana: one key", "\xEF\xBD\xB1", {{"\xEF\xBD\xB1", Fault::none, {"\xB1"}}}},
      {"JIS X 0208: lead then trail byte",
       "\xE6\xBC\xA2",
       {{"\xE6\xBC\xA2", Fault::none, {"\x8A", "\xBF"}}}},
      {"no Shift-JIS form",
       "\xE2\x82\xAC"
       "B",
       {{"\xE2\x82\xAC", Fault::no_shift_jis, {}}, {"B", Fault::none, {"B"}}}},
      {"a stray byte: one byte taken, then on",
       "\xFF"
       "B",
       {{"\xFF", Fault::not_utf8, {}}, {"B", Fault::none, {"B"}}}},
      {"an overlong form is no character",
       "\xC0\xAF",
       {{"\xC0", Fault::not_utf8, {}}, {"\xAF", Fault::not_utf8, {}}}},
      {"a surrogate is no character",
       "\xED\xA0\x80",
       {{"\xED", Fault::not_utf8, {}},
        {"\xA0", Fault::not_utf8, {}},
        {"\x80", Fault::not_utf8, {}}}},
  };
  const codes::ShiftJisText text;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<pc::key::CharacterKeys> got = pc::key::character_keys(text, c.utf8);
    ASSERT_EQ(got.size(), c.characters.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].character, c.characters[i].character) << i;
      EXPECT_EQ(got[i].fault, c.characters[i].fault) << i;
      EXPECT_EQ(got[i].keys, c.characters[i].keys) << i;
    }
  }
}

}  // namespace
