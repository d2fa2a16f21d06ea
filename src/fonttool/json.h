// Just enough JSON to write reports: strings (UTF-8 passed through, other bytes as \u00XX)
// and objects written field by field on one line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fonttool {

std::string json_string(std::string_view text);

class JsonObject {
 public:
  JsonObject& field(const char* name, std::string_view text);
  JsonObject& field(const char* name, const char* text) {
    return field(name, std::string_view(text));
  }
  JsonObject& field(const char* name, uint64_t number);
  JsonObject& field(const char* name, int number) {
    return field(name, static_cast<uint64_t>(number));
  }
  JsonObject& field(const char* name, bool value);
  JsonObject& raw(const char* name, const std::string& json);  // an array or object as written
  std::string str() const { return "{" + body_ + "}"; }

 private:
  JsonObject& add(const char* name, const std::string& json);
  std::string body_;
};

}  // namespace fonttool
