#include "fontmake/code_space.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "codes/ascii.h"
#include "codes/sjis.h"
#include "codes/unicode.h"
#include "codes/utf8.h"

namespace fontmake {

namespace {

std::vector<std::string> split(std::string_view spec) {
  std::vector<std::string> words;
  size_t start = 0;
  while (start <= spec.size()) {
    size_t comma = spec.find(',', start);
    if (comma == std::string_view::npos) comma = spec.size();
    std::string word = codes::lower(spec.substr(start, comma - start));
    word.erase(0, word.find_first_not_of(" \t"));
    word.erase(word.find_last_not_of(" \t") + 1);
    if (!word.empty()) words.push_back(word);
    start = comma + 1;
  }
  return words;
}

bool hex(std::string_view s, uint32_t& value) {
  if (s.empty() || s.size() > 6) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  return ec == std::errc() && end == s.data() + s.size();
}

// A range word "A-B" or a single code "A": its two ends as written.
bool range(std::string_view word, std::string_view& a, std::string_view& b) {
  size_t dash = word.find('-');
  a = word.substr(0, dash);
  b = dash == std::string_view::npos ? a : word.substr(dash + 1);
  return !a.empty() && !b.empty();
}

bool single_byte_word(const std::string& word) {
  if (word == "ascii" || word == "jisx0201" || word == "latin1") return true;
  std::string_view a, b;
  return range(word, a, b) && a.size() == 2 && b.size() == 2;
}

// The JIS X 0208 rows of the named double-byte spaces.
bool jis_rows(const std::string& word, int& first, int& last) {
  if (word == "jis0208") {
    first = 1, last = 94;
  } else if (word == "nonkanji") {
    first = 1, last = 8;
  } else if (word == "level1") {
    first = 16, last = 47;
  } else if (word == "level2") {
    first = 48, last = 84;
  } else {
    return false;
  }
  return true;
}

class Collector {
 public:
  Collector(Coding coding, codes::UnicodeCodes& codes) : coding_(coding), codes_(codes) {}

  // A Shift-JIS code (or single-byte code) to hold.
  void add_code(uint16_t code, bool latin1 = false) {
    Wanted w;
    if (coding_ == Coding::single_byte) {
      w.code = code;
      w.unicode = latin1 ? code : codes::single_byte_unicode(static_cast<uint8_t>(code));
      w.sjis = latin1 && code >= 0x80 ? 0 : code;  // the driver's single-byte code
      add(w);
      return;
    }
    w.sjis = code;
    w.unicode = codes_.from_sjis(code);
    if (coding_ == Coding::shift_jis) {
      w.code = code;
    } else if (w.unicode == 0 || w.unicode > 0xFFFF) {
      ++unmapped;
      return;
    } else {
      w.code = static_cast<uint16_t>(w.unicode);
    }
    add(w);
  }

  // A character of a text, or a code point of a U+ range.
  void add_point(uint32_t point, bool latin1) {
    if (point < 0x20 || point == 0x7F) return;  // line ends, tabs
    Wanted w;
    w.unicode = point;
    if (coding_ == Coding::single_byte) {
      uint8_t code = codes::single_byte_code(point);
      if (latin1 && point >= 0xA0 && point <= 0xFF) code = static_cast<uint8_t>(point);
      if (!code) return left(point);
      w.code = code;
      w.sjis = codes::single_byte_code(point);
    } else {
      w.sjis = codes_.to_sjis(point);
      if (coding_ == Coding::shift_jis) {
        if (!w.sjis) return left(point);
        w.code = w.sjis;
      } else {
        if (point > 0xFFFF) return left(point);
        w.code = static_cast<uint16_t>(point);
        if (!w.sjis) w.sjis = codes::single_byte_code(point);
      }
    }
    add(w);
  }

  CodeSpace finish() {
    CodeSpace space;
    space.coding = coding_;
    for (auto& [code, w] : wanted_) space.wanted.push_back(w);
    space.left_out.assign(left_.begin(), left_.end());
    std::sort(space.left_out.begin(), space.left_out.end());
    space.left_out.erase(std::unique(space.left_out.begin(), space.left_out.end()),
                         space.left_out.end());
    return space;
  }

  size_t unmapped = 0;

 private:
  void add(const Wanted& w) { wanted_.emplace(w.code, w); }  // the first one wins
  void left(uint32_t point) { left_.push_back(point); }

  Coding coding_;
  codes::UnicodeCodes& codes_;
  std::map<uint16_t, Wanted> wanted_;
  std::vector<uint32_t> left_;
};

}  // namespace

std::vector<uint16_t> shift_jis_grid() {
  // The lead bytes of JIS X 0208's 94 rows, with every trail byte.
  return codes::ShiftJisRange(0x81, 0xEF).codes();
}

bool names_single_byte(std::string_view spec) {
  for (const std::string& word : split(spec))
    if (single_byte_word(word)) return true;
  return false;
}

bool text_characters(std::string_view utf8, std::vector<uint32_t>& points) {
  points.clear();
  for (size_t i = 0; i < utf8.size();) {
    const codes::Utf8Character c = codes::decode_utf8(utf8, i);
    if (c.length == 0) return false;  // a text with a byte that begins no character is refused
    if (!(c.point == 0xFEFF && i == 0)) points.push_back(c.point);  // a byte order mark is none
    i += c.length;
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return true;
}

namespace {

using result::error;
using Added = result::Result<void, CodeError>;

// The codes one word of a spec names, into `collect`.
Added add_word(const std::string& word, bool latin1, codes::UnicodeCodes& jis, Collector& collect) {
  int first_row, last_row;
  std::string_view a, b;
  if (word == "ascii" || word == "jisx0201" || word == "latin1") {
    for (uint16_t c = 0x20; c <= 0x7E; ++c) collect.add_code(c);
    if (word == "jisx0201")
      for (uint16_t c = 0xA1; c <= 0xDF; ++c) collect.add_code(c);
    if (word == "latin1")
      for (uint16_t c = 0xA0; c <= 0xFF; ++c) collect.add_code(c, true);
  } else if (jis_rows(word, first_row, last_row)) {
    for (int row = first_row; row <= last_row; ++row)
      for (int cell = 1; cell <= 94; ++cell) {
        uint16_t sjis =
            codes::jis_to_sjis(static_cast<uint16_t>((row + 0x20) << 8 | (cell + 0x20)));
        if (jis.from_sjis(sjis)) collect.add_code(sjis);
      }
  } else if (word == "grid") {
    for (uint16_t code : shift_jis_grid()) collect.add_code(code);
  } else if (word.starts_with("u+") && range(word, a, b)) {
    uint32_t from, to;
    if (b.starts_with("u+")) b.remove_prefix(2);
    if (!hex(a.substr(2), from) || !hex(b, to) || from > to || to > 0x10FFFF)
      return error(CodeError::bad_points,
                   "\"" + word + "\" is not a range of code points such as U+3040-U+309F");
    for (uint32_t p = from; p <= to; ++p) collect.add_point(p, latin1);
  } else if (range(word, a, b) && a.size() == b.size() && (a.size() == 2 || a.size() == 4)) {
    uint32_t from, to;
    if (!hex(a, from) || !hex(b, to) || from > to)
      return error(CodeError::bad_range,
                   "\"" + word + "\" is not a range of hexadecimal codes such as 8140-84BE");
    for (uint32_t c = from; c <= to; ++c) {
      if (a.size() == 4 && !codes::is_shift_jis_code(static_cast<uint16_t>(c))) continue;
      collect.add_code(static_cast<uint16_t>(c), latin1);
    }
  } else {
    return error(CodeError::unknown,
                 "unknown codes \"" + word +
                     "\": ascii, jisx0201, latin1, jis0208, nonkanji, level1, level2, grid, or "
                     "hexadecimal ranges such as 8140-84BE or U+3040-U+309F");
  }
  return {};
}

// The coding the words and the request ask for, or why they cannot be one font.
result::Result<Coding, CodeError> coding_of(const CodeRequest& request,
                                            const std::vector<std::string>& words) {
  bool single = false, twofold = false;
  for (const std::string& word : words) (single_byte_word(word) ? single : twofold) = true;
  if (single && twofold)
    return error(CodeError::mixed, "\"" + request.spec +
                                       "\" mixes single-byte and double-byte codes; a font holds "
                                       "one kind");
  if (single && request.unicode)
    return error(CodeError::unicode_single_byte,
                 "--unicode is for double-byte fonts, and \"" + request.spec + "\" is single-byte");
  if (words.empty() && request.text_files.empty())
    return error(CodeError::no_codes, "no codes: give --codes or --text");
  return single ? Coding::single_byte : request.unicode ? Coding::unicode : Coding::shift_jis;
}

}  // namespace

result::Result<CodeSpace, CodeError> parse_codes(const CodeRequest& request,
                                                 codes::UnicodeCodes& codes) {
  const std::vector<std::string> words = split(request.spec);
  const result::Result<Coding, CodeError> coding = coding_of(request, words);
  if (!coding) return coding.error();
  Collector collect(*coding, codes);
  codes::UnicodeCodes jis(codes::Mapping::jis0208);  // which codes JIS X 0208 defines
  const bool latin1 = std::find(words.begin(), words.end(), "latin1") != words.end();
  for (const std::string& word : words)
    if (Added added = add_word(word, latin1, jis, collect); !added) return added.error();
  for (const std::string& text : request.text_files) {
    std::vector<uint32_t> points;
    if (!text_characters(text, points)) return error(CodeError::not_utf8, "the text is not UTF-8");
    for (uint32_t p : points) collect.add_point(p, latin1);
  }
  CodeSpace space = collect.finish();
  space.ascii = std::any_of(words.begin(), words.end(),
                            [](const std::string& w) { return w == "ascii" || w == "latin1"; }) &&
                std::find(words.begin(), words.end(), "jisx0201") == words.end();
  return space;
}

}  // namespace fontmake
