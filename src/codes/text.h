// Shift-JIS (CP932) text and UTF-8, both ways, with the conversion kept for the object's
// life: the text the emulated PC shows its host and the host's text typed into it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace codes {

class Conversion;

class ShiftJisText {
 public:
  ShiftJisText();
  ~ShiftJisText();
  ShiftJisText(const ShiftJisText&) = delete;
  ShiftJisText& operator=(const ShiftJisText&) = delete;

  // Shift-JIS bytes to UTF-8. Bytes that do not convert pass through unchanged.
  std::string to_utf8(std::string_view sjis) const;
  // UTF-8 to Shift-JIS. A character with no Shift-JIS form passes through as its UTF-8 bytes.
  std::string to_sjis(std::string_view utf8) const;

 private:
  std::unique_ptr<Conversion> conversion_;
};

}  // namespace codes
