#include "desktop/window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>

namespace desktop {

namespace {

constexpr uint32_t kLit = 0xFFE8E8E8;   // light grey
constexpr uint32_t kDark = 0xFF101010;  // near black
constexpr int kTitleBar = 32;

}  // namespace

int fitting_scale() {
  SDL_Rect area;
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) return 1;
  int scale = std::min(area.w / pc::kScreenWidth, (area.h - kTitleBar) / pc::kScreenHeight);
  return std::max(scale, 1);
}

int window_scale(int asked, std::string& note) {
  if (asked <= 0) return fitting_scale();
  const int fits = fitting_scale();
  if (asked <= fits) return asked;
  SDL_Rect area;
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0)
    return asked;
  note = "kdj: KDJ_SCALE=" + std::to_string(asked) + " makes a window of " +
         std::to_string(pc::kScreenWidth * asked) + " x " +
         std::to_string(pc::kScreenHeight * asked) + ", larger than the display's " +
         std::to_string(area.w) + " x " + std::to_string(area.h) + ": the scale is " +
         std::to_string(fits) + "\n";
  return fits;
}

bool Window::open(std::string& error) {
  if (window_) return true;
  // Only the rectangles that changed go to the display (shared-memory images on X11); a
  // blinking cursor then costs next to nothing.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             pc::kScreenWidth * scale_, pc::kScreenHeight * scale_, 0);
  if (!window_ || !fit_to_window()) {
    error = SDL_GetError();
    close();
    return false;
  }
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    frame_ms_ = static_cast<uint32_t>((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
  // The pointer's hot spot is the dot it points at.
  if (!cursor_) cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  if (cursor_) SDL_SetCursor(cursor_);
  SDL_StartTextInput();
  presents_ = 0;
  last_present_ = SDL_GetTicks() - frame_ms_;
  return true;
}

void Window::close() {
  if (canvas_) SDL_FreeSurface(canvas_);
  canvas_ = nullptr;
  if (window_) {
    // Text input starts anew with the next window's input context.
    SDL_StopTextInput();
    SDL_DestroyWindow(window_);
  }
  window_ = nullptr;
  if (cursor_) SDL_FreeCursor(cursor_);
  cursor_ = nullptr;
  shown_pixels_.clear();
}

void Window::set_title(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

unsigned long Window::x_window() const {
  if (!window_) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void Window::screen_dot(int window_x, int window_y, int& x, int& y) const {
  // Rounded down also left of and above the screen.
  auto dot = [s = shown_scale_](int at) { return at >= 0 ? at / s : (at - s + 1) / s; };
  x = dot(window_x - origin_x_);
  y = dot(window_y - origin_y_);
}

void Window::show(const std::vector<uint8_t>& pixels) {
  if (!window_) return;
  pixels_ = pixels;
  other_shown_ = true;
  last_present_ = SDL_GetTicks();
  if (stale_ && !fit_to_window()) return;
  draw_pixels();
}

// The screen at the largest whole scale the window holds, centred. A window smaller than the
// screen (a window manager may ignore the size hints) shows it from the top or left edge
// that does not fit.
bool Window::fit_to_window() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  int scale = std::max(1, std::min(surface->w / pc::kScreenWidth, surface->h / pc::kScreenHeight));
  if (!canvas_ || scale != shown_scale_) {
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = SDL_CreateRGBSurfaceWithFormat(0, pc::kScreenWidth * scale, pc::kScreenHeight * scale,
                                             32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas_) return false;
  }
  shown_scale_ = scale;
  origin_x_ = std::max(0, (surface->w - canvas_->w) / 2);
  origin_y_ = std::max(0, (surface->h - canvas_->h) / 2);
  shown_pixels_.clear();
  stale_ = true;
  return true;
}

void Window::resized() {
  if (window_) fit_to_window();
}

bool Window::changed(const pc::Video& video) const {
  return stale_ || other_shown_ || video.mode_generation() != shown_generation_ ||
         video.four_bank_400() != shown_four_bank_ ||
         std::memcmp(video.memory.data(), shown_.data(), shown_.size()) != 0;
}

int Window::present_if_due(const pc::Video& video, uint32_t now_ms) {
  if (!window_ || !changed(video)) return -1;
  uint32_t since = now_ms - last_present_;
  if (since < frame_ms_) return static_cast<int>(frame_ms_ - since);
  last_present_ = now_ms;
  present(video);
  return -1;
}

void Window::present(const pc::Video& video) {
  shown_ = video.memory;
  shown_generation_ = video.mode_generation();
  shown_four_bank_ = video.four_bank_400();
  other_shown_ = false;
  if (stale_ && !fit_to_window()) return;
  video.render(pixels_);
  draw_pixels();
}

// Draws what pixels_ holds where it differs from what the window shows.
void Window::draw_pixels() {
  bool whole = stale_;
  stale_ = false;
  if (shown_pixels_.size() != pixels_.size()) whole = true;

  // The rectangle of screen pixels that differ from what the window shows.
  int x0 = 0, y0 = 0, x1 = pc::kScreenWidth, y1 = pc::kScreenHeight;
  if (!whole) {
    x0 = pc::kScreenWidth, y0 = pc::kScreenHeight, x1 = 0, y1 = 0;
    for (int y = 0; y < pc::kScreenHeight; ++y) {
      const uint8_t* now = pixels_.data() + y * pc::kScreenWidth;
      const uint8_t* was = shown_pixels_.data() + y * pc::kScreenWidth;
      if (std::memcmp(now, was, pc::kScreenWidth) == 0) continue;
      int first = 0, last = pc::kScreenWidth - 1;
      while (now[first] == was[first]) ++first;
      while (now[last] == was[last]) --last;
      x0 = std::min(x0, first);
      x1 = std::max(x1, last + 1);
      y0 = std::min(y0, y);
      y1 = y + 1;
    }
    if (x0 >= x1) return;  // the bytes changed, the picture did not
  }
  shown_pixels_ = pixels_;

  const int s = shown_scale_;
  SDL_LockSurface(canvas_);
  for (int y = y0; y < y1; ++y) {
    const uint8_t* src = pixels_.data() + y * pc::kScreenWidth;
    for (int dy = 0; dy < s; ++dy) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(canvas_->pixels) +
                                              (y * s + dy) * canvas_->pitch);
      for (int x = x0; x < x1; ++x) std::fill_n(row + x * s, s, src[x] ? kLit : kDark);
    }
  }
  SDL_UnlockSurface(canvas_);

  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  SDL_Rect from{x0 * s, y0 * s, (x1 - x0) * s, (y1 - y0) * s};
  SDL_Rect to{origin_x_ + from.x, origin_y_ + from.y, from.w, from.h};
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x10, 0x10, 0x10));
    to = {origin_x_, origin_y_, canvas_->w, canvas_->h};
  }
  SDL_BlitSurface(canvas_, &from, surface, &to);
  if (whole) {
    SDL_UpdateWindowSurface(window_);
  } else {
    // Only what lies inside the window: the display refuses rectangles reaching outside.
    const SDL_Rect inside{0, 0, surface->w, surface->h};
    SDL_Rect update;
    if (SDL_IntersectRect(&to, &inside, &update)) SDL_UpdateWindowSurfaceRects(window_, &update, 1);
  }
  ++presents_;
}

}  // namespace desktop
