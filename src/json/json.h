// Just enough JSON to write reports: strings (UTF-8 passed through, control characters as
// \u00XX, bytes that are not UTF-8 as \udcXX) and objects written field by field on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace json {

// `text` as a JSON string, quotes included.
std::string quoted(std::string_view text);
// Bytes as lower-case hexadecimal digits, two a byte.
std::string hex_bytes(std::string_view bytes);

class Object {
 public:
  Object& field(const char* name, std::string_view text);
  Object& field(const char* name, const char* text) { return field(name, std::string_view(text)); }
  Object& field(const char* name, uint64_t number);
  Object& field(const char* name, int number) { return field(name, static_cast<uint64_t>(number)); }
  Object& field(const char* name, bool value);
  Object& raw(const char* name, const std::string& json);  // an array or object as written
  std::string str() const { return "{" + body_ + "}"; }

 private:
  Object& add(const char* name, const std::string& json);
  std::string body_;
};

}  // namespace json
