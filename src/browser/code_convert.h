// Code conversions and bit operations of the screen library.
#pragma once

#include <cstdint>

namespace kdj {

// The program's own conversions, whose results its screens show. They are the program's
// arithmetic, not a test of the code: lax_sjis_to_jis gives 0 only for a trail byte of 7Fh
// and converts any other code as the arithmetic goes (lax_sjis_to_jis(0041h) is 1F22h), and
// lax_jis_to_sjis takes any word (lax_jis_to_sjis(0000h) is B07Dh). The strict conversions, which
// give 0 for what is no code, are codes::sjis_to_jis and codes::jis_to_sjis.
uint16_t lax_sjis_to_jis(uint16_t code);
uint16_t lax_jis_to_sjis(uint16_t code);
uint16_t shift_bits(uint16_t value, int16_t count, int16_t direction);
int16_t word_bit(uint16_t& word, int16_t bit, int16_t operation);

}  // namespace kdj
