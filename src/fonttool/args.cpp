/*
 * Turns a command's words into options and files by checking them against a table of specs, and
 * lays the same table out as help text. parse_args stores an option twice: in `options`, where a
 * repeat overwrites the earlier value, and in `given`, which keeps repeats in order. A repeatable
 * option therefore has to be read through all(), since get() sees only the last value. The first
 * bad word ends the parse with an ArgsError and its message.
 */
#include "fonttool/args.h"

#include <algorithm>

namespace fonttool {

std::string Args::get(const std::string& name, const std::string& otherwise) const {
  auto it = options.find(name);
  return it == options.end() ? otherwise : it->second;
}

std::vector<std::string> Args::all(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [option, value] : given)
    if (option == name) values.push_back(value);
  return values;
}

result::Result<Args, ArgsError> parse_args(const std::vector<std::string>& words,
                                           const std::vector<OptionSpec>& specs) {
  using result::error;
  Args args;
  bool options_end = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-" is shorter than two characters and so counts as a file, as does an empty word.
    if (options_end || word.size() < 2 || word[0] != '-') {
      args.files.push_back(word);
      continue;
    }
    if (word == "--") {
      options_end = true;
      continue;
    }
    const OptionSpec* spec = nullptr;
    std::string value;
    bool inline_value = false;
    if (word[1] == '-') {
      std::string name = word.substr(2);
      size_t eq = name.find('=');
      // Only the first '=' splits the word: --name=a=b gives the value "a=b". --name= is an inline
      // value that happens to be empty, so the next word is not taken.
      if (eq != std::string::npos) {
        value = name.substr(eq + 1);
        name.resize(eq);
        inline_value = true;
      }
      auto it = std::find_if(specs.begin(), specs.end(),
                             [&](const OptionSpec& s) { return name == s.name; });
      if (it == specs.end()) return error(ArgsError::unknown_option, "unknown option --" + name);
      spec = &*it;
    } else {
      // Short options bundle: flags one after another, and the last may take a value, from
      // the rest of the word or from the next word (-fo OUT, -foOUT).
      for (size_t k = 1; k < word.size(); ++k) {
        auto it = std::find_if(specs.begin(), specs.end(),
                               [&](const OptionSpec& s) { return s.letter == word[k]; });
        if (it == specs.end())
          return error(ArgsError::unknown_option, "unknown option -" + word.substr(k, 1));
        if (!it->value) {
          args.options[it->name] = "";
          args.given.emplace_back(it->name, "");
          continue;
        }
        spec = &*it;
        if (k + 1 < word.size()) {
          value = word.substr(k + 1);
          inline_value = true;
        }
        break;
      }
      if (!spec) continue;  // flags only
    }
    if (!spec->value) {
      if (inline_value)
        return error(ArgsError::takes_no_value, std::string("--") + spec->name + " takes no value");
    } else if (!inline_value) {
      if (i + 1 >= words.size())
        return error(ArgsError::needs_value, std::string("--") + spec->name + " needs a value");
      // The next word is taken whatever it looks like: in "-o -q" the value of -o is "-q".
      value = words[++i];
    }
    args.options[spec->name] = value;
    args.given.emplace_back(spec->name, value);
  }
  return args;
}

std::string options_help(const std::vector<OptionSpec>& specs) {
  std::string text;
  for (const OptionSpec& s : specs) {
    std::string left = "  ";
    left += s.letter ? std::string("-") + s.letter + ", " : "    ";
    left += std::string("--") + s.name;
    if (s.value) left += std::string(" ") + s.value;
    // The help text starts at column 26; a longer left part is not cut but followed by two blanks.
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "  ";
    text += left + s.help + "\n";
  }
  return text;
}

}  // namespace fonttool
