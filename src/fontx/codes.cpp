#include "fontx/codes.h"

#include <iconv.h>

namespace fontx {

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

bool lead_byte(int lead) {
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
}

// One conversion of `in` through `cd` into at most `room` bytes; the bytes written, or 0.
size_t convert(void* cd, const char* in, size_t in_size, unsigned char* out, size_t room) {
  iconv_t c = static_cast<iconv_t>(cd);
  if (c == kNoConversion) return 0;
  char* src = const_cast<char*>(in);
  char* dst = reinterpret_cast<char*>(out);
  size_t left = in_size, free = room;
  iconv(c, nullptr, nullptr, nullptr, nullptr);
  if (iconv(c, &src, &left, &dst, &free) == static_cast<size_t>(-1) || left != 0) return 0;
  // Flush any shift state so the next call starts clean.
  if (iconv(c, nullptr, nullptr, &dst, &free) == static_cast<size_t>(-1)) return 0;
  return room - free;
}

}  // namespace

bool is_shift_jis_code(uint16_t code) {
  int lead = code >> 8, trail = code & 0xFF;
  return lead_byte(lead) && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

bool is_shift_jis_block(const Block& block) {
  return is_shift_jis_code(block.first) && is_shift_jis_code(block.last) &&
         (block.first >> 8) == (block.last >> 8);
}

uint16_t sjis_to_jis(uint16_t sjis) {
  int lead = sjis >> 8, trail = sjis & 0xFF;
  if (lead >= 0x81 && lead <= 0x9F)
    lead -= 0x81;
  else if (lead >= 0xE0 && lead <= 0xEF)
    lead -= 0xC1;
  else
    return 0;
  if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return 0;
  int row = lead * 2 + 0x21, cell;
  if (trail >= 0x9F) {
    ++row;
    cell = trail - 0x7E;
  } else {
    cell = trail - (trail > 0x7F ? 0x20 : 0x1F);
  }
  return static_cast<uint16_t>(row << 8 | cell);
}

uint16_t jis_to_sjis(uint16_t jis) {
  int row = jis >> 8, cell = jis & 0xFF;
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  int lead = (row - 0x21) / 2 + 0x81;
  if (lead > 0x9F) lead += 0x40;
  int trail;
  if (row % 2 == 0)
    trail = cell + 0x7E;
  else
    trail = cell + (cell >= 0x60 ? 0x20 : 0x1F);
  return static_cast<uint16_t>(lead << 8 | trail);
}

uint32_t single_byte_unicode(uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return code;
  if (code >= 0xA1 && code <= 0xDF) return 0xFF61 + (code - 0xA1);
  return 0;
}

UnicodeCodes::UnicodeCodes(UnicodeMapping mapping)
    : mapping_(mapping),
      decode_(iconv_open("UTF-32LE", mapping == UnicodeMapping::cp932 ? "CP932" : "EUC-JP")),
      encode_(iconv_open(mapping == UnicodeMapping::cp932 ? "CP932" : "EUC-JP", "UTF-32LE")) {}

UnicodeCodes::~UnicodeCodes() {
  if (static_cast<iconv_t>(decode_) != kNoConversion) iconv_close(static_cast<iconv_t>(decode_));
  if (static_cast<iconv_t>(encode_) != kNoConversion) iconv_close(static_cast<iconv_t>(encode_));
}

bool UnicodeCodes::available() const {
  return static_cast<iconv_t>(decode_) != kNoConversion &&
         static_cast<iconv_t>(encode_) != kNoConversion;
}

uint32_t UnicodeCodes::from_sjis(uint16_t sjis) {
  char in[2];
  if (mapping_ == UnicodeMapping::cp932) {
    if (!is_shift_jis_code(sjis)) return 0;
    in[0] = static_cast<char>(sjis >> 8);
    in[1] = static_cast<char>(sjis & 0xFF);
  } else {
    uint16_t jis = sjis_to_jis(sjis);
    if (jis == 0) return 0;
    in[0] = static_cast<char>((jis >> 8) | 0x80);
    in[1] = static_cast<char>((jis & 0xFF) | 0x80);
  }
  unsigned char out[8];
  if (convert(decode_, in, sizeof in, out, sizeof out) != 4) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
}

uint16_t UnicodeCodes::to_sjis(uint32_t point) {
  if (point == 0 || point > 0x10FFFF) return 0;
  char in[4] = {static_cast<char>(point & 0xFF), static_cast<char>(point >> 8 & 0xFF),
                static_cast<char>(point >> 16 & 0xFF), static_cast<char>(point >> 24)};
  unsigned char out[8];
  if (convert(encode_, in, sizeof in, out, sizeof out) != 2) return 0;
  uint16_t code = static_cast<uint16_t>(out[0] << 8 | out[1]);
  if (mapping_ == UnicodeMapping::jis0208) {
    if (out[0] < 0xA1 || out[0] > 0xFE || out[1] < 0xA1 || out[1] > 0xFE) return 0;
    return jis_to_sjis(code & 0x7F7F);
  }
  return is_shift_jis_code(code) ? code : 0;
}

}  // namespace fontx
