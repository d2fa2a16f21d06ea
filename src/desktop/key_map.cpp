#include "desktop/key_map.h"

#include <optional>

namespace desktop {

namespace {

using host::Key;

std::optional<Key> host_key(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::a) + sym - SDLK_a);
  if (sym >= SDLK_F1 && sym <= SDLK_F10)
    return static_cast<Key>(static_cast<int>(Key::f1) + sym - SDLK_F1);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
    return static_cast<Key>(static_cast<int>(Key::keypad_1) + sym - SDLK_KP_1);
  switch (sym) {
    case SDLK_LEFTBRACKET:
      return Key::left_bracket;
    case SDLK_BACKSLASH:
      return Key::backslash;
    case SDLK_RIGHTBRACKET:
      return Key::right_bracket;
    case SDLK_RETURN:
      return Key::enter;
    case SDLK_KP_ENTER:
      return Key::keypad_enter;
    case SDLK_ESCAPE:
      return Key::escape;
    case SDLK_TAB:
      return Key::tab;
    case SDLK_BACKSPACE:
      return Key::backspace;
    case SDLK_UP:
      return Key::up;
    case SDLK_DOWN:
      return Key::down;
    case SDLK_LEFT:
      return Key::left;
    case SDLK_RIGHT:
      return Key::right;
    case SDLK_PAGEUP:
      return Key::page_up;
    case SDLK_PAGEDOWN:
      return Key::page_down;
    case SDLK_HOME:
      return Key::home;
    case SDLK_END:
      return Key::end;
    case SDLK_INSERT:
      return Key::insert;
    case SDLK_DELETE:
      return Key::del;
    case SDLK_KP_0:
      return Key::keypad_0;
    case SDLK_KP_PERIOD:
      return Key::keypad_period;
    default:
      return std::nullopt;
  }
}

}  // namespace

host::Modifiers modifiers(uint16_t mod) {
  host::Modifiers m;
  m.left_shift = (mod & KMOD_LSHIFT) != 0;
  m.right_shift = (mod & KMOD_RSHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.num_lock = (mod & KMOD_NUM) != 0;
  return m;
}

pc::Bytes pc_key(SDL_Keycode sym, uint16_t mod) {
  std::optional<Key> key = host_key(sym);
  return key ? host::pc_key(*key, modifiers(mod)) : pc::Bytes();
}

}  // namespace desktop
