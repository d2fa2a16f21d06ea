// The keys the tests type, as the keyboard delivers them (pc/keys.h).
#pragma once

#include <cstdint>

#include "pc/keys.h"

namespace kdjtest {

// An extended key: 00h and its scan code.
inline pc::Bytes ext(uint8_t scan) {
  return pc::key::extended(scan);
}

}  // namespace kdjtest
