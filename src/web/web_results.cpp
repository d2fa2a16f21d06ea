#include "web/web_results.h"

#include <cstdlib>
#include <cstring>

namespace web {

namespace {

uint8_t* give(uint8_t status, std::string_view bytes, int* size) {
  auto* out = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
  out[0] = status;
  std::memcpy(out + 1, bytes.data(), bytes.size());
  *size = static_cast<int>(bytes.size() + 1);
  return out;
}

}  // namespace

uint8_t* done(std::string_view bytes, int* size) {
  return give(0, bytes, size);
}

uint8_t* refused(std::string_view why, int* size) {
  return give(1, why, size);
}

}  // namespace web
