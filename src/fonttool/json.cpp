/*
 * Builds JSON text by appending to strings, with no tree in between. Each JsonObject method that
 * writes a member ends in add, which puts down the comma, the quoted name and a value that must
 * already be JSON; str then puts the braces around the whole. json_string quotes arbitrary bytes
 * and relies on utf8_length to tell which of them may pass through unchanged.
 */
#include "fonttool/json.h"

namespace fonttool {

namespace {

// The length of the valid UTF-8 sequence at `text[i]`, or 0.
size_t utf8_length(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  size_t n = lead < 0x80         ? 1
             : (lead >> 5) == 6  ? 2
             : (lead >> 4) == 14 ? 3
             : (lead >> 3) == 30 ? 4
                                 : 0;
  // A two-byte lead below C2h would encode a point under 80h, an overlong form. The size test also
  // keeps the reads below inside the text.
  if (n == 0 || i + n > text.size() || (n == 2 && lead < 0xC2)) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  if (n == 3) {
    // Two bytes settle the range, as the bounds fall on multiples of 40h: E0 9F gives 7C0h and is
    // refused, E0 A0 gives 800h and passes.
    uint32_t point = (lead & 0x0F) << 12 | (byte(i + 1) & 0x3F) << 6;
    if (point < 0x800 || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  }
  if (n == 4) {
    // F4 90 gives 110000h, past the last code point, and is refused.
    uint32_t point = (lead & 0x07) << 18 | (byte(i + 1) & 0x3F) << 12;
    if (point < 0x10000 || point > 0x10FFFF) return 0;
  }
  return n;
}

}  // namespace

std::string json_string(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    size_t n = utf8_length(text, i);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (n > 1) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Control characters as themselves; a byte that is not UTF-8 as the lone surrogate
      // U+DC80..U+DCFF, as Python's surrogateescape reads it, so no two byte strings meet.
      out += c < 0x80 ? "\\u00" : "\\udc";
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
    ++i;
  }
  return out + "\"";
}

std::string hex_bytes(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    out += digits[static_cast<uint8_t>(c) >> 4];
    out += digits[static_cast<uint8_t>(c) & 0xF];
  }
  return out;
}

JsonObject& JsonObject::add(const char* name, const std::string& json) {
  // An empty body_ means no field yet. Names are not compared, so a name added twice is written
  // twice.
  if (!body_.empty()) body_ += ",";
  body_ += json_string(name) + ":" + json;
  return *this;
}

JsonObject& JsonObject::field(const char* name, std::string_view text) {
  return add(name, json_string(text));
}

JsonObject& JsonObject::field(const char* name, uint64_t number) {
  return add(name, std::to_string(number));
}

// The const char* overload in the header keeps string literals away from here: a pointer would
// sooner convert to bool than to string_view.
JsonObject& JsonObject::field(const char* name, bool value) {
  return add(name, value ? "true" : "false");
}

JsonObject& JsonObject::raw(const char* name, const std::string& json) {
  return add(name, json);
}

}  // namespace fonttool
