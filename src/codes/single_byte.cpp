/*
 * Ties each single-byte charset to its names and to the code points of its bytes. One constant
 * table serves both directions: a charset looks up its name or registry pair, and a user's text or
 * a file name is upper-cased and compared with the same rows. A SingleByteCodes object fills its
 * 256 entries once in the constructor, and later lookups only read that array. An entry of 0 means
 * the byte has no character.
 */
#include "codes/single_byte.h"

#include "codes/ascii.h"

namespace codes {

namespace {

struct Named {
  Charset charset;
  const char* name;
  const char* registry;
  const char* encoding;
};

// Spellings here must be upper case, since the lookups compare them with upper-cased input.
constexpr Named kNames[] = {
    {Charset::jis_x0201, "JISX0201", "JISX0201.1976", "0"},
    {Charset::ascii, "ASCII", "ISO646.1991", "IRV"},
    {Charset::iso8859_1, "ISO8859-1", "ISO8859", "1"},
    {Charset::iso8859_2, "ISO8859-2", "ISO8859", "2"},
    {Charset::iso8859_3, "ISO8859-3", "ISO8859", "3"},
    {Charset::iso8859_4, "ISO8859-4", "ISO8859", "4"},
    {Charset::iso8859_5, "ISO8859-5", "ISO8859", "5"},
    {Charset::iso8859_6, "ISO8859-6", "ISO8859", "6"},
    {Charset::iso8859_7, "ISO8859-7", "ISO8859", "7"},
    {Charset::iso8859_8, "ISO8859-8", "ISO8859", "8"},
    {Charset::iso8859_9, "ISO8859-9", "ISO8859", "9"},
    {Charset::iso8859_10, "ISO8859-10", "ISO8859", "10"},
    {Charset::iso8859_11, "ISO8859-11", "ISO8859", "11"},
    {Charset::iso8859_13, "ISO8859-13", "ISO8859", "13"},
    {Charset::iso8859_14, "ISO8859-14", "ISO8859", "14"},
    {Charset::iso8859_15, "ISO8859-15", "ISO8859", "15"},
    {Charset::iso8859_16, "ISO8859-16", "ISO8859", "16"},
    {Charset::koi8_r, "KOI8-R", "KOI8", "R"},
    {Charset::koi8_u, "KOI8-U", "KOI8", "U"},
    {Charset::cp437, "CP437", "IBM", "CP437"},
    {Charset::cp850, "CP850", "IBM", "CP850"},
};

// Null for cp932 and euc_jp, which have no row; the callers turn that into empty strings.
const Named* named(Charset charset) {
  for (const Named& n : kNames)
    if (n.charset == charset) return &n;
  return nullptr;
}

// JIS X 0201: JIS-Roman (ASCII but for the yen sign and the overline) and half-width
// katakana.
uint32_t jis_x0201(uint8_t b) {
  // The two exceptions must come before the ASCII range, which would otherwise return 5Ch and 7Eh
  // as themselves. In the katakana range B1h gives FF61h + 10h = U+FF71.
  if (b == 0x5C) return 0x00A5;
  if (b == 0x7E) return 0x203E;
  if (b >= 0x20 && b < 0x7F) return b;
  if (b >= 0xA1 && b <= 0xDF) return 0xFF61 + (b - 0xA1);
  return 0;
}

}  // namespace

std::string charset_name(Charset charset) {
  const Named* n = named(charset);
  return n ? n->name : "";
}

std::pair<std::string, std::string> charset_registry(Charset charset) {
  const Named* n = named(charset);
  return n ? std::pair<std::string, std::string>{n->registry, n->encoding}
           : std::pair<std::string, std::string>{};
}

std::optional<Charset> single_byte_charset(std::string_view text) {
  std::string name = upper(text);
  // Drops the first hyphen, so "ISO-8859-2" becomes the table's "ISO8859-2".
  if (name.starts_with("ISO-8859-")) name.erase(3, 1);
  for (const Named& n : kNames) {
    const std::string full = std::string(n.registry) + "-" + n.encoding;
    if (name == n.name || name == full) return n.charset;
  }
  // The registry alone, without its encoding, matches no row and is accepted here.
  if (name == "JISX0201.1976" || name == "JIS_X0201") return Charset::jis_x0201;
  if (name == "US-ASCII" || name == "ISO646.1991") return Charset::ascii;
  return std::nullopt;
}

std::optional<Charset> charset_of_file_name(std::string_view path) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string name = upper(path.substr(path.rfind('/') + 1));
  const size_t dot = name.rfind('.');
  // "-JISX0201.1976-0" holds a dot of its own; an extension is letters and digits alone.
  if (dot != std::string::npos && name.find('-', dot) == std::string::npos) name.resize(dot);
  for (const Named& n : kNames) {
    for (const std::string& suffix :
         {"-" + std::string(n.registry) + "-" + n.encoding, "-" + std::string(n.name)}) {
      // The suffix's leading hyphen and the strict size test require something before the charset:
      // "A-KOI8-R" matches, "-KOI8-R" alone does not.
      if (name.size() > suffix.size() && name.ends_with(suffix)) return n.charset;
    }
  }
  return std::nullopt;
}

SingleByteCodes::SingleByteCodes(Charset charset) : charset_(charset) {
  if (charset == Charset::jis_x0201) {
    for (unsigned b = 0; b < 256; ++b) points_[b] = jis_x0201(static_cast<uint8_t>(b));
    return;
  }
  if (charset == Charset::ascii) {
    for (unsigned b = 0x20; b < 0x7F; ++b) points_[b] = b;
    return;
  }
  Conversion conversion(charset);
  for (unsigned b = 0x20; b < 256; ++b) {
    const long point = conversion.decode(std::string(1, static_cast<char>(b)));
    // Tests the code point, not the byte: CP437 has letters at 80h..9Fh that must stay, while ISO
    // 8859-1 has C1 controls there.
    const bool control = point < 0x20 || (point >= 0x7F && point < 0xA0);
    points_[b] = point < 0 || control ? 0 : static_cast<uint32_t>(point);
  }
}

std::optional<uint8_t> SingleByteCodes::from_unicode(uint32_t point) const {
  // Without this, 0 would match the first byte that has no character.
  if (point == 0) return std::nullopt;
  // When several bytes share a code point, the lowest is returned.
  for (unsigned b = 0; b < 256; ++b)
    if (points_[b] == point) return static_cast<uint8_t>(b);
  return std::nullopt;
}

}  // namespace codes
