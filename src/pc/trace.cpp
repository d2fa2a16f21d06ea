#include "pc/trace.h"

#include <cstdio>

namespace pc {

std::string Trace::hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

}  // namespace pc
