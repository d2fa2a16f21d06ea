#include "codes/text.h"

#include "codes/conversion.h"

namespace codes {

ShiftJisText::ShiftJisText() : conversion_(std::make_unique<Conversion>(Charset::cp932)) {}
ShiftJisText::~ShiftJisText() = default;

std::string ShiftJisText::to_utf8(std::string_view sjis) const {
  return conversion_->to_utf8(sjis);
}

std::string ShiftJisText::to_sjis(std::string_view utf8) const {
  return conversion_->from_utf8(utf8);
}

}  // namespace codes
