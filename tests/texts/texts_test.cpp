// The program's Japanese texts are written in UTF-8 and converted to Shift-JIS as it is
// compiled: every text of src/ converts to exactly the bytes that shift_jis.txt holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program/sjis_literal.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

using kdj::operator""_sjis;

std::string hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// shift_jis.txt: the UTF-8 text and its Shift-JIS bytes in hexadecimal, per line.
std::map<std::string, std::string> listed_texts() {
  std::map<std::string, std::string> texts;
  const std::string list = read_file(fs::path(KDJ_SOURCE_DIR) / "tests/texts/shift_jis.txt");
  for (const std::string& line : split_lines(list)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "a line without a tab: " << line;
      continue;
    }
    texts[line.substr(tab + 1)] = line.substr(0, tab);
  }
  return texts;
}

struct Text {
  std::string where, utf8;
};

// Every u8"..."_sjis of the sources, with the escapes of their texts undone.
std::vector<Text> source_texts() {
  static const std::regex kLiteral(R"re(u8"((?:[^"\\]|\\.)*)"_sjis)re");
  std::vector<Text> texts;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KDJ_SOURCE_DIR) / "src")) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".h") continue;
    const std::vector<std::string> lines = split_lines(read_file(entry.path()));
    for (size_t n = 0; n < lines.size(); ++n) {
      const std::string& line = lines[n];
      const size_t comment = line.find("//");
      for (std::sregex_iterator it(line.begin(), line.end(), kLiteral), end; it != end; ++it) {
        if (comment != std::string::npos && static_cast<size_t>(it->position()) > comment) break;
        std::string text;
        const std::string escaped = (*it)[1];
        for (size_t i = 0; i < escaped.size(); ++i) {
          if (escaped[i] != '\\') {
            text += escaped[i];
            continue;
          }
          const char e = escaped[++i];
          text += e == 'r' ? '\r' : e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        std::ostringstream where;
        where << fs::relative(entry.path(), KDJ_SOURCE_DIR).string() << ":" << n + 1;
        texts.push_back({where.str(), text});
      }
    }
  }
  return texts;
}

// The conversion the texts get as the program is compiled, run now.
std::string converted(const std::string& utf8) {
  std::string out(utf8.size(), '\0');
  const long n = kdj::sjis_literal::convert(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()), out.data());
  if (n < 0) return "no Shift-JIS form";
  out.resize(static_cast<size_t>(n));
  return out;
}

TEST(ProgramTexts, EveryTextKeepsItsShiftJisBytes) {
  const std::map<std::string, std::string> listed = listed_texts();
  const std::vector<Text> texts = source_texts();
  ASSERT_GE(listed.size(), 79u);
  ASSERT_GE(texts.size(), 81u);
  std::set<std::string> used;
  for (const Text& t : texts) {
    SCOPED_TRACE(t.where + ": " + t.utf8);
    const auto it = listed.find(t.utf8);
    if (it == listed.end()) {
      ADD_FAILURE() << "not in tests/texts/shift_jis.txt";
      continue;
    }
    EXPECT_EQ(hex(converted(t.utf8)), it->second);
    used.insert(t.utf8);
  }
  for (const auto& [utf8, bytes] : listed)
    EXPECT_EQ(used.count(utf8), 1u) << "listed but in no source: " << utf8;
}

TEST(ProgramTexts, TheLiteralHoldsTheConversion) {
  for (const auto& [literal, utf8] :
       {std::pair{u8"Ｗ　Ｅ  Ｒ"_sjis, "Ｗ　Ｅ  Ｒ"}, std::pair{u8"－"_sjis, "－"},
        std::pair{u8"[Scroll right] 右方向に１ドット移動します."_sjis,
                  "[Scroll right] 右方向に１ドット移動します."}}) {
    EXPECT_EQ(hex(literal), hex(converted(utf8))) << utf8;
  }
}

TEST(ProgramTexts, TextsThatCannotBeShiftJisAreRefused) {
  EXPECT_EQ(converted("\xF0\x9F\x98\x80"), "no Shift-JIS form");  // an emoji
  EXPECT_EQ(converted("\xE6\x96"), "no Shift-JIS form");          // cut short
  EXPECT_EQ(converted("\x80"), "no Shift-JIS form");              // a trail byte alone
  EXPECT_EQ(converted("\xC3\x28"), "no Shift-JIS form");          // a trail byte missing
  EXPECT_EQ(hex(converted("A\xEF\xBD\xB1")), "41B1");             // half-width katakana: one byte
}

}  // namespace
}  // namespace kdjtest
