// An address-space limit for a spawned program (call it in the child, before exec): an
// allocation past it fails as it would on a machine with that much memory. Sanitizer builds
// map their shadow memory out of the address space, so there the limit is not set, and a
// program that allocated what it should not would pass only by allocating it.
#pragma once

#include <sys/resource.h>

namespace kdjtest {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

inline void limit_address_space(rlim_t bytes) {
  if (!kAddressSpaceLimited) return;
  rlimit limit = {bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace kdjtest
