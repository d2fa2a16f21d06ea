// Case changes of ASCII words (font properties and charsets, code space names).
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace codes {

inline std::string ascii_case(std::string_view s, int (*change)(int)) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return out;
}
inline std::string upper(std::string_view s) {
  return ascii_case(s, ::toupper);
}
inline std::string lower(std::string_view s) {
  return ascii_case(s, ::tolower);
}

}  // namespace codes
