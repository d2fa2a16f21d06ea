// Results handed to the page: a buffer it frees, a status byte (0 done, 1 refused) and the
// bytes, or the reason as UTF-8.
#pragma once

#include <cstdint>
#include <string_view>

namespace web {

uint8_t* done(std::string_view bytes, int* size);
uint8_t* refused(std::string_view why, int* size);

inline std::string_view bytes_of(const uint8_t* data, int size) {
  return {reinterpret_cast<const char*>(data), static_cast<size_t>(size)};
}

}  // namespace web
