// Code conversions and bit operations of the screen library.
#pragma once

#include <cstdint>

namespace kdj {

uint16_t sjis_to_jis(uint16_t code);
uint16_t jis_to_sjis(uint16_t code);
uint16_t shift_bits(uint16_t value, int16_t count, int16_t direction);
int16_t word_bit(uint16_t& word, int16_t bit, int16_t operation);

}  // namespace kdj
