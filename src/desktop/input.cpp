#include "desktop/input.h"

#include "desktop/key_map.h"

namespace desktop {

void Input::held(uint16_t mod) {
  keyboard_.set_held(held_shift_.flags(shift_flags(mod)));
}

void Input::motion(int dx, int dy) {
  rest_x_ += dx;
  rest_y_ += dy;
  int mx = rest_x_ / scale_, my = rest_y_ / scale_;
  rest_x_ -= mx * scale_;
  rest_y_ -= my * scale_;
  if (mx || my) mouse_.move(mx, my);
}

void Input::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      // The event's modifiers already include a modifier key just pressed.
      uint16_t mod = event.key.keysym.mod;
      const SDL_Keycode sym = event.key.keysym.sym;
      if ((sym == SDLK_LSHIFT || sym == SDLK_RSHIFT) && !event.key.repeat) held_shift_.pressed();
      held(mod);
      pc::Bytes key = pc_key(sym, mod);
      if (!key.empty()) {
        held_shift_.typed(key, shift_flags(mod));
        keyboard_.push(key, shift_flags(mod));
        held(mod);
      }
      break;
    }
    case SDL_KEYUP:
      held(event.key.keysym.mod);
      break;
    case SDL_TEXTINPUT: {
      uint8_t flags = keyboard_.held();
      for (pc::Bytes& key : text_keys(text_, event.text.text))
        keyboard_.push(std::move(key), flags);
      break;
    }
    case SDL_MOUSEMOTION:
      motion(event.motion.xrel, event.motion.yrel);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT)
        mouse_.set_left(event.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) keyboard_.push("\x1B");
      // Keys released while another window had the focus never report their release.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboard_.set_held(0);
      break;
    case SDL_QUIT:
      break;  // the window's close request already typed Esc
    default:
      break;
  }
}

}  // namespace desktop
