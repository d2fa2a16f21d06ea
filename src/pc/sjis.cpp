#include "pc/sjis.h"

#if KDJ_CP932_TABLE
#include "pc/cp932_table.h"
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace pc {

namespace {

// Converts with iconv; a byte sequence that does not convert is copied through as it is.
std::string convert(const char* to, const char* from, const std::string& in) {
#if KDJ_CP932_TABLE
  (void)from;
  return std::string(to) == "CP932" ? cp932::from_utf8(in) : cp932::to_utf8(in);
#else
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* dst = buffer;
    size_t room = sizeof buffer;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    out.append(buffer, dst - buffer);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      // Pass one unconvertible byte through unchanged and go on.
      out.push_back(*src);
      ++src;
      --left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
#endif
}

}  // namespace

std::string sjis_to_utf8(const Bytes& sjis) {
  return convert("UTF-8", "CP932", sjis);
}

Bytes utf8_to_sjis(const std::string& utf8) {
  return convert("CP932", "UTF-8", utf8);
}

}  // namespace pc
