// The charsets of single-byte fonts (JIS X 0201, ASCII, the parts of ISO 8859, KOI8-R and
// KOI8-U, CP437 and CP850): their names as X11 fonts and users write them, and each byte's
// code point. JIS X 0201 and ASCII are fixed here; the others come through the conversion
// seam (conversion.h), as the host's iconv or the page's tables have them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "codes/conversion.h"

namespace codes {

// Every single-byte charset, in the order a font's glyphs are weighed against them.
inline constexpr std::array<Charset, 20> kSingleByteCharsets = {
    Charset::jis_x0201,  Charset::iso8859_1,  Charset::iso8859_15, Charset::iso8859_2,
    Charset::iso8859_3,  Charset::iso8859_4,  Charset::iso8859_9,  Charset::iso8859_10,
    Charset::iso8859_13, Charset::iso8859_14, Charset::iso8859_16, Charset::iso8859_5,
    Charset::koi8_r,     Charset::koi8_u,     Charset::iso8859_7,  Charset::cp437,
    Charset::cp850,      Charset::iso8859_6,  Charset::iso8859_8,  Charset::iso8859_11};

constexpr bool is_single_byte(Charset c) {
  return c != Charset::cp932 && c != Charset::euc_jp;
}

// The name users and X11 fonts give it: "ISO8859-2", "KOI8-R", "CP437", "JISX0201", "ASCII".
std::string charset_name(Charset charset);
// An X11 font's CHARSET_REGISTRY and CHARSET_ENCODING: ISO8859 and 2, KOI8 and R, IBM and
// CP437, JISX0201.1976 and 0, ISO646.1991 and IRV.
std::pair<std::string, std::string> charset_registry(Charset charset);
// The charset a name means, case aside: the names above, "ISO-8859-2", "ISO8859-2",
// "JISX0201.1976-0", "ISO646.1991-IRV"; nullopt for any other.
std::optional<Charset> single_byte_charset(std::string_view name);
// The charset a file's name ends in, as the X11 converters write them before the extension
// ("font8x13-ISO8859-2.fnt", "font6x13-KOI8-R.fnt", "font7x14-JISX0201.1976-0.fnt").
std::optional<Charset> charset_of_file_name(std::string_view path);

// Each byte's code point in one charset, taken once. Controls (C0, DEL and C1) have none.
class SingleByteCodes {
 public:
  explicit SingleByteCodes(Charset charset);
  Charset charset() const { return charset_; }
  // The code point of a byte, or 0 when it has none.
  uint32_t to_unicode(uint8_t byte) const { return points_[byte]; }
  // The byte of a code point, or nullopt.
  std::optional<uint8_t> from_unicode(uint32_t point) const;

 private:
  Charset charset_;
  std::array<uint32_t, 256> points_{};
};

}  // namespace codes
