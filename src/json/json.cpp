/*
 * Writes JSON text by appending to strings, with no tree in between. An object gathers its members
 * in one body, each added through the same private step, and the braces are put on only when the
 * text is asked for.
 */
#include "json/json.h"

#include "codes/utf8.h"

namespace json {

std::string quoted(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    // A length over 1 marks a whole multi-byte character, copied unchanged; the other bytes are
    // handled one at a time.
    size_t n = codes::decode_utf8(text, i).length;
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
    // The cast matters where char is signed: a byte from 80h up would otherwise give a negative
    // index.
    out += digits[static_cast<uint8_t>(c) >> 4];
    out += digits[static_cast<uint8_t>(c) & 0xF];
  }
  return out;
}

Object& Object::add(const char* name, const std::string& json) {
  if (!body_.empty()) body_ += ",";
  body_ += quoted(name) + ":" + json;
  return *this;
}

Object& Object::field(const char* name, std::string_view text) {
  return add(name, quoted(text));
}

Object& Object::field(const char* name, uint64_t number) {
  return add(name, std::to_string(number));
}

Object& Object::field(const char* name, bool value) {
  return add(name, value ? "true" : "false");
}

// The text goes in unescaped, so it must already be valid JSON.
Object& Object::raw(const char* name, const std::string& json) {
  return add(name, json);
}

}  // namespace json
