// SDL's keys and modifiers as the shared key table (host/key_map.h) names them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "host/key_map.h"
#include "pc/bytes.h"

namespace desktop {

host::Modifiers modifiers(uint16_t mod);

// The PC key of a key press (sym with the modifiers held); empty when the press gives no key
// of its own (a printable key arrives as text, a modifier only changes the flags).
pc::Bytes pc_key(SDL_Keycode sym, uint16_t mod);

inline uint8_t shift_flags(uint16_t mod) {
  return host::shift_flags(modifiers(mod));
}

using host::text_keys;

}  // namespace desktop
