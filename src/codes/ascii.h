// Case changes of ASCII letters, whatever the host's locale: only A..Z and a..z change, so that
// Shift-JIS bytes, DOS names and words of font files are never touched past them.
#pragma once

#include <string>
#include <string_view>

namespace codes {

constexpr char upper_letter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lower_letter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper_letter(c);
  return out;
}
inline std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lower_letter(c);
  return out;
}

constexpr bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_letter(a[i]) != upper_letter(b[i])) return false;
  return true;
}

}  // namespace codes
