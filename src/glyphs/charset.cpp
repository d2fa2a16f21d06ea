#include "glyphs/charset.h"

#include <string>

#include "codes/ascii.h"

namespace glyphs {

Charset charset_of(std::string_view registry_name, std::string_view encoding_name) {
  const std::string registry = codes::upper(registry_name);
  const std::string encoding = codes::upper(encoding_name);
  auto starts = [&](const char* prefix) { return registry.starts_with(prefix); };
  if (starts("JISX0208.1983")) return Charset::jis0208_1983;
  if (starts("JISX0208.1990")) return Charset::jis0208_1990;
  if (starts("JISX0208") || starts("JISC6226")) return Charset::jis0208;
  if (starts("JISX0201")) return Charset::jis0201;
  if (registry == "ISO10646") return Charset::iso10646;
  if (starts("ISO10646")) return Charset::iso10646_named;
  if (registry == "ISO8859" && encoding == "1") return Charset::iso8859_1;
  if (starts("ISO8859")) return Charset::iso8859;
  if (registry == "ISO646.1991") return Charset::iso646_irv;
  if (starts("ISO646")) return Charset::iso646;
  if (starts("ASCII")) return Charset::ascii;
  return Charset::other;
}

Charset charset_of(std::string_view registry_and_encoding) {
  const size_t dash = registry_and_encoding.find('-');
  if (dash == std::string_view::npos) return charset_of(registry_and_encoding, "");
  return charset_of(registry_and_encoding.substr(0, dash), registry_and_encoding.substr(dash + 1));
}

}  // namespace glyphs
