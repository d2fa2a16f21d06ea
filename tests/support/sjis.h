// Texts of the tests in Shift-JIS: UTF-8 converted as the emulated PC converts the host's text.
#pragma once

#include <string>

#include "codes/text.h"

namespace kdjtest {

inline std::string sjis(const std::string& utf8) {
  return codes::ShiftJisText().to_sjis(utf8);
}

}  // namespace kdjtest
