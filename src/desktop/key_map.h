// The PC keyboard as the host's keys give it: key presses to PC keys, modifiers to the
// shift flags byte, committed text to Shift-JIS keys.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/bytes.h"

namespace desktop {

// The PC key of a host key press (sym with the modifiers held); empty when the press gives
// no key of its own (a printable key arrives as text, a modifier only changes the flags).
pc::Bytes pc_key(SDL_Keycode sym, uint16_t mod);

// Shift flags byte of the modifiers held: right Shift bit 0, left Shift bit 1, Ctrl bit 2,
// Alt bit 3.
uint8_t shift_flags(uint16_t mod);

// Committed text (UTF-8) as the keyboard delivers it: ASCII and half-width katakana one key
// each, a double-byte character its lead and then its trail byte. Characters without a
// Shift-JIS form and control characters give no key.
std::vector<pc::Bytes> text_keys(const std::string& utf8);

}  // namespace desktop
