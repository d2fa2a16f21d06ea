#include "browser/code_convert.h"

namespace kdj {

uint16_t lax_sjis_to_jis(uint16_t code) {
  uint16_t c = code;
  if ((c & 0xFF) == 0x7F) return 0;
  if ((c & 0xFF) > 0x7F) c = static_cast<uint16_t>(c - 1);
  c = static_cast<uint16_t>(c - 0x1F);
  if ((c >> 8) >= 0xE0) c = static_cast<uint16_t>(c - 0x4000);
  c = static_cast<uint16_t>(c - 0x8100);
  c = static_cast<uint16_t>((((c >> 8) * 2) & 0xFF) << 8 | (c & 0xFF));
  if ((c & 0xFF) > 0x7E) c = static_cast<uint16_t>(c + 0xA2);
  return static_cast<uint16_t>(c + 0x2100);
}

uint16_t lax_jis_to_sjis(uint16_t code) {
  uint8_t j1 = static_cast<uint8_t>(code >> 8);
  uint8_t j2 = static_cast<uint8_t>(code);
  uint8_t a = static_cast<uint8_t>(j1 + 0x21);
  bool odd = (a & 1) != 0;
  uint8_t high = static_cast<uint8_t>((a >> 1) | (a & 0x80));
  if (odd) j2 = static_cast<uint8_t>(j2 + 0x5E);
  uint8_t low = static_cast<uint8_t>(j2 < 0x60 ? j2 + 0x1F : j2 + 0x20);
  high = static_cast<uint8_t>((high ^ 0x20) | 0x80);
  return static_cast<uint16_t>(high << 8 | low);
}

uint16_t shift_bits(uint16_t value, int16_t count, int16_t direction) {
  if (count < 0) return value;
  if (count >= 16) return 0;
  if (direction == 0) return static_cast<uint16_t>(value << count);
  return static_cast<uint16_t>(value >> count);
}

int16_t word_bit(uint16_t& word, int16_t bit, int16_t operation) {
  uint16_t mask = static_cast<uint16_t>(1u << (bit & 15));
  uint8_t op = static_cast<uint8_t>(operation);
  if (op == 0xFF) return (word & mask) != 0 ? 1 : 0;
  if (op == 0) {
    word = static_cast<uint16_t>(word & ~mask);
    return 0;
  }
  word = static_cast<uint16_t>(word | mask);
  return 1;
}

}  // namespace kdj
