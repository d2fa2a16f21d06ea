// What a bitmap font's charset (its CHARSET_REGISTRY and CHARSET_ENCODING, as XLFD names,
// fonts.dir, BDF and PCF give them) says its codes are, case aside. The one reading of a
// registry: the font driver ranks installed fonts and reads glyphs by it, and the font
// makers map a face's codes by it, each deciding for itself what a charset is good for.
#pragma once

#include <cstdint>
#include <string_view>

namespace glyphs {

enum class Charset : uint8_t {
  jis0208_1983,    // JISX0208.1983
  jis0208_1990,    // JISX0208.1990
  jis0208,         // another edition of JIS X 0208, or JISC6226 (its first)
  jis0201,         // JISX0201: JIS-Roman (5Ch a yen sign) and half-width katakana
  iso10646,        // ISO10646: Unicode
  iso10646_named,  // a registry that begins with ISO10646 and names more
  iso8859_1,       // ISO8859 encoding 1: Latin-1
  iso8859,         // another part of ISO 8859, or a registry that begins with ISO8859
  iso646_irv,      // ISO646.1991: the international reference version, ASCII
  iso646,          // another ISO646 registry
  ascii,           // ASCII
  other,
};

Charset charset_of(std::string_view registry, std::string_view encoding);
// The same of REGISTRY-ENCODING written as one, as XLFD's last two fields are: split at the
// first '-'.
Charset charset_of(std::string_view registry_and_encoding);

// Any edition of JIS X 0208.
constexpr bool is_jis0208(Charset c) {
  return c == Charset::jis0208_1983 || c == Charset::jis0208_1990 || c == Charset::jis0208;
}

}  // namespace glyphs
