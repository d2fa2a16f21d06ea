#include "desktop/input.h"

#include <algorithm>

#include "desktop/key_map.h"
#include "editor/dot_editor.h"
#include "pc/keys.h"
#include "screen/glyph_ops.h"

namespace desktop {

namespace {

constexpr int kFarAway = -4096;  // past any magnifier: the editor's position stops at 0, 0

}  // namespace

void Input::held(uint16_t mod) {
  keyboard_.set_held(held_shift_.flags(shift_flags(mod)));
}

void Input::set_glyph_size(int width, int height) {
  glyph_width_ = std::max(1, width);
  glyph_height_ = std::max(1, height);
  position_.reset();
}

Input::Point Input::target(int x, int y) const {
  const int cell =
      kdj::magnifier_cell(static_cast<int16_t>(glyph_width_), static_cast<int16_t>(glyph_height_));
  return {std::clamp(x - kdj::kMagnifierColumn * 8, 0, cell * glyph_width_ - 1),
          std::clamp(y - kdj::kMagnifierRow, 0, cell * glyph_height_ - 1)};
}

bool Input::on_magnifier(int x, int y) const {
  const int cell =
      kdj::magnifier_cell(static_cast<int16_t>(glyph_width_), static_cast<int16_t>(glyph_height_));
  const int dx = x - kdj::kMagnifierColumn * 8, dy = y - kdj::kMagnifierRow;
  return dx >= 0 && dy >= 0 && dx < cell * glyph_width_ && dy < cell * glyph_height_;
}

void Input::place(int x, int y) {
  const Point t = target(x, y);
  steps_.push_back({kFarAway, kFarAway, {}});
  steps_.push_back({t.x, t.y, {}});
  position_ = t;
}

void Input::pointer_entered(int x, int y) {
  if (!pen_) place(x, y);
}

void Input::pointer_moved(int x, int y) {
  if (!position_) {
    if (!pen_) place(x, y);
    return;
  }
  const Point t = target(x, y);
  if (t.x == position_->x && t.y == position_->y) return;
  steps_.push_back({t.x - position_->x, t.y - position_->y, {}});
  position_ = t;
}

void Input::left_button(bool down, int x, int y) {
  if (down && !pen_ && on_magnifier(x, y)) {
    place(x, y);
    steps_.push_back({0, 0, true});
    pen_ = true;
  } else if (!down && pen_) {
    steps_.push_back({0, 0, false});
    pen_ = false;
  }
}

bool Input::next_step() {
  if (steps_.empty()) return false;
  const Step step = steps_.front();
  steps_.pop_front();
  if (step.dx != 0 || step.dy != 0) mouse_.move(step.dx, step.dy);
  if (step.button) mouse_.set_left(*step.button);
  return true;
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
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) keyboard_.push(pc::key::esc);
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
