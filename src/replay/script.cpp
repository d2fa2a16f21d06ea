#include "replay/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <istream>
#include <span>

#include "codes/ascii.h"
#include "pc/keys.h"

namespace replay {

namespace {

struct NamedKey {
  const char* name;
  const pc::Bytes& key;
};

const NamedKey kNamedKeys[] = {
    {"Esc", pc::key::esc},     {"Enter", pc::key::enter},
    {"Tab", pc::key::tab},     {"Backspace", pc::key::backspace},
    {"Space", pc::key::space}, {"Up", pc::key::up},
    {"Down", pc::key::down},   {"Left", pc::key::left},
    {"Right", pc::key::right}, {"PgUp", pc::key::pg_up},
    {"PgDn", pc::key::pg_dn},  {"Home", pc::key::home},
    {"End", pc::key::end},     {"Ins", pc::key::ins},
    {"Del", pc::key::del},     {"F1", pc::key::f1},
    {"F2", pc::key::f2},       {"F3", pc::key::f3},
    {"F4", pc::key::f4},       {"F5", pc::key::f5},
    {"F6", pc::key::f6},       {"F7", pc::key::f7},
    {"F8", pc::key::f8},       {"F9", pc::key::f9},
    {"F10", pc::key::f10},
};

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// The views point into s itself; the `text` command relies on this to find where its first word
// ends in the line.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !blank(s[i])) ++i;
    // Trailing blanks bring i to the end with nothing after start, and no empty word is added.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// T sets what is accepted: a minus sign is refused for an unsigned type, and a value that does not
// fit is an error. The whole word must be used up, so `12x` fails, though value may already have
// been changed by then.
template <typename T>
bool number(std::string_view s, T& value, int base = 10) {
  if (s.empty()) return false;
  const char* first = s.data();
  // from_chars does not take a plus sign, so it is stepped over here.
  if (s[0] == '+') ++first;
  auto [end, ec] = std::from_chars(first, s.data() + s.size(), value, base);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::optional<pc::Bytes> key_named(std::string_view name) {
  if (name.size() == 1) {
    char c = name[0];
    if (c > ' ' && c < 0x7F) return pc::Bytes(1, c);
    return std::nullopt;
  }
  for (const auto& k : kNamedKeys) {
    if (codes::equal_ignoring_case(name, k.name)) return k.key;
  }
  if (name.size() == 2 && name[0] == '^') {
    const char c = codes::upper_letter(name[1]);
    if ((c >= 'A' && c <= 'Z') || c == '[') return pc::Bytes(1, pc::key::ctrl(c));
    return std::nullopt;
  }
  if (name.size() == 4 && (name.substr(0, 2) == "0x" || name.substr(0, 2) == "0X")) {
    unsigned v = 0;
    if (number(name.substr(2), v, 16) && name[2] != '+') return pc::Bytes(1, static_cast<char>(v));
  }
  return std::nullopt;
}

std::optional<std::vector<pc::Bytes>> text_keys(const codes::ShiftJisText& text,
                                                std::string_view utf8, std::string& error) {
  std::vector<pc::Bytes> keys;
  // The script is the user's text: a character that types nothing is an error in it.
  for (pc::key::CharacterKeys& c : pc::key::character_keys(text, utf8)) {
    switch (c.fault) {
      case pc::key::CharacterKeys::Fault::not_utf8:
        error = "not UTF-8 text";
        return std::nullopt;
      case pc::key::CharacterKeys::Fault::no_shift_jis:
        error = "no Shift-JIS form for \"" + std::string(c.character) + "\"";
        return std::nullopt;
      case pc::key::CharacterKeys::Fault::none:
        break;
    }
    for (pc::Bytes& key : c.keys) keys.push_back(std::move(key));
  }
  return keys;
}

namespace {

// A command's arguments: its words after its name, and the line after the name and the one
// blank that follows it.
struct Arguments {
  std::span<const std::string_view> words;
  std::string_view rest;
  const codes::ShiftJisText& sjis;
};

// What a command's arguments make of it: nothing when they fit its shape, else what is wrong
// (its name and a colon go before it).
using Fault = std::optional<std::string>;

// key NAME...: keys by name, each with S- for a momentary Shift.
Fault key_names(const Arguments& a, Command& c) {
  if (a.words.empty()) return "no key named";
  for (std::string_view word : a.words) {
    std::string_view name = word;
    uint8_t shift = 0;
    if (name.size() > 2 && name.substr(0, 2) == "S-") {
      shift = pc::kLeftShift;
      name.remove_prefix(2);
    }
    auto key = key_named(name);
    if (!key) return "unknown key \"" + std::string(word) + "\"";
    c.keys.push_back({*key, shift});
  }
  return std::nullopt;
}

// text STRING: the rest of the line, blanks included, typed.
Fault typed_text(const Arguments& a, Command& c) {
  std::string error;
  auto keys = text_keys(a.sjis, a.rest, error);
  if (!keys) return error;
  for (auto& k : *keys) c.keys.push_back({k, 0});
  return std::nullopt;
}

// hold shift|ctrl, release shift|ctrl.
Fault shift_key(const Arguments& a, Command& c) {
  if (a.words.size() != 1) return "expected shift or ctrl";
  if (a.words[0] == "shift") {
    c.flags = pc::kLeftShift;
  } else if (a.words[0] == "ctrl") {
    c.flags = pc::kCtrl;
  } else {
    return "expected shift or ctrl, not \"" + std::string(a.words[0]) + "\"";
  }
  return std::nullopt;
}

// mouse DX DY (a move in mickeys), mouse down, mouse up (the left button).
Fault mouse(const Arguments& a, Command& c) {
  if (a.words.size() == 1 && (a.words[0] == "down" || a.words[0] == "up")) {
    c.op = Op::mouse_button;
    c.down = a.words[0] == "down";
    return std::nullopt;
  }
  if (a.words.size() != 2) return "expected DX DY, down or up";
  if (!number(a.words[0], c.dx) || !number(a.words[1], c.dy) || c.dx < -32768 || c.dx > 32767 ||
      c.dy < -32768 || c.dy > 32767) {
    return "expected two whole numbers of mickeys";
  }
  return std::nullopt;
}

Fault count_of(const Arguments& a, Command& c, bool optional) {
  c.count = 1;
  if (a.words.size() > 1 || (a.words.empty() && !optional) ||
      (a.words.size() == 1 && !number(a.words[0], c.count))) {
    return "expected a count";
  }
  if (c.count > kMaxCount) return "a count of at most " + std::to_string(kMaxCount);
  return std::nullopt;
}

// wait [N]: N keyboard reads, one when not given.
Fault optional_count(const Arguments& a, Command& c) {
  return count_of(a, c, true);
}

// ticks N: N timer ticks.
Fault count(const Arguments& a, Command& c) {
  return count_of(a, c, false);
}

// shot NAME, dump NAME: a plain name, so the file goes inside the shots folder, never
// elsewhere.
Fault file_name(const Arguments& a, Command& c) {
  if (a.words.size() != 1) return "expected one file name";
  if (a.words[0].find('/') != std::string_view::npos ||
      a.words[0].find("..") != std::string_view::npos)
    return "a plain file name, without / or ..";
  c.name = a.words[0];
  return std::nullopt;
}

// The commands: the name (as written, case and all), what the runner does, and the shape of
// the arguments, read into the command.
struct CommandRow {
  std::string_view name;
  Op op;
  Fault (*arguments)(const Arguments&, Command&);
};

constexpr CommandRow kCommands[] = {
    {"key", Op::keys, key_names},       {"text", Op::keys, typed_text},
    {"hold", Op::hold, shift_key},      {"release", Op::release, shift_key},
    {"mouse", Op::mouse_move, mouse},  // mouse down and up: Op::mouse_button
    {"wait", Op::wait, optional_count}, {"ticks", Op::ticks, count},
    {"shot", Op::shot, file_name},      {"dump", Op::dump, file_name},
};

// One line of the script, its line end removed: a command added to `commands`, nothing (a
// blank line or a comment), or the error.
std::optional<result::Error<ScriptError>> parse_line(std::string_view line, int line_number,
                                                     const codes::ShiftJisText& sjis,
                                                     std::vector<Command>& commands) {
  auto fail = [&](std::string message) { return result::error(ScriptError{line_number}, message); };
  if (line.size() > kMaxLineBytes)
    return fail("longer than " + std::to_string(kMaxLineBytes) + " bytes");
  const std::vector<std::string_view> w = words(line);
  if (w.empty() || w[0][0] == '#') return std::nullopt;

  const std::string_view name = w[0];
  const auto row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                [&](const CommandRow& r) { return r.name == name; });
  if (row == std::end(kCommands)) return fail("unknown command \"" + std::string(name) + "\"");
  std::string_view rest = line.substr(name.data() - line.data() + name.size());
  if (!rest.empty()) rest.remove_prefix(1);
  Command c;
  c.line = line_number;
  c.op = row->op;
  if (Fault fault = row->arguments({std::span(w).subspan(1), rest, sjis}, c))
    return fail(std::string(name) + ": " + *fault);
  commands.push_back(std::move(c));
  return std::nullopt;
}

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

Script parse_script(std::string_view text) {
  std::vector<Command> commands;
  const codes::ShiftJisText sjis;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
  int line_number = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = without_cr(text.substr(pos, end - pos));
    pos = end + 1;
    if (auto e = parse_line(line, ++line_number, sjis, commands)) return *e;
  }
  return commands;
}

Script read_script(std::istream& in) {
  std::vector<Command> commands;
  const codes::ShiftJisText sjis;
  std::string line;
  size_t total = 0;
  int line_number = 0;
  for (;;) {
    // One line, read no further than one byte past the longest allowed (with its CR).
    line.clear();
    bool ended = false;
    for (int c; (c = in.rdbuf() ? in.rdbuf()->sbumpc() : EOF) != EOF;) {
      ++total;
      if (c == '\n') {
        ended = true;
        break;
      }
      line.push_back(static_cast<char>(c));
      if (line.size() > kMaxLineBytes + 1) break;
    }
    if (line.empty() && !ended) return commands;  // the end of the script
    ++line_number;
    if (line_number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    if (total > kMaxScriptBytes)
      return result::error(
          ScriptError{line_number},
          "the script is longer than " + std::to_string(kMaxScriptBytes) + " bytes");
    if (auto e = parse_line(without_cr(line), line_number, sjis, commands)) return *e;
    if (!ended) return commands;
  }
}

}  // namespace replay
