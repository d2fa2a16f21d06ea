#include "desktop/window.h"

#include <algorithm>
#include <cstring>

namespace desktop {

namespace {

constexpr uint32_t kLit = 0xFFE8E8E8;   // light grey
constexpr uint32_t kDark = 0xFF101010;  // near black
constexpr int kTitleBar = 32;

}  // namespace

int Window::shown_scale() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return scale_;
  return std::max(1, std::min(w / pc::kScreenWidth, h / pc::kScreenHeight));
}

int fitting_scale() {
  SDL_Rect area;
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) return 1;
  int scale = std::min(area.w / pc::kScreenWidth, (area.h - kTitleBar) / pc::kScreenHeight);
  return std::max(scale, 1);
}

bool Window::open(std::string& error) {
  if (window_) return true;
  window_ = SDL_CreateWindow("kdj", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             pc::kScreenWidth * scale_, pc::kScreenHeight * scale_, 0);
  if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_ && window_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_)
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 pc::kScreenWidth, pc::kScreenHeight);
  if (!texture_) {
    error = SDL_GetError();
    close();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
    frame_ms_ = static_cast<uint32_t>((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StartTextInput();
  stale_ = true;
  presents_ = 0;
  last_present_ = SDL_GetTicks() - frame_ms_;
  return true;
}

void Window::close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_ShowCursor(SDL_ENABLE);
  }
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

bool Window::changed(const pc::Video& video) const {
  return stale_ || video.mode_generation() != shown_generation_ ||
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
  stale_ = false;
  ++presents_;
  video.render(pixels_);
  void* data;
  int pitch;
  if (SDL_LockTexture(texture_, nullptr, &data, &pitch) != 0) return;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data) + y * pitch);
    const uint8_t* src = pixels_.data() + y * pc::kScreenWidth;
    for (int x = 0; x < pc::kScreenWidth; ++x) row[x] = src[x] ? kLit : kDark;
  }
  SDL_UnlockTexture(texture_);
  // A window manager may resize the window: the screen stays a whole-number scale, centred.
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  int scale = std::max(1, std::min(w / pc::kScreenWidth, h / pc::kScreenHeight));
  SDL_Rect target{(w - pc::kScreenWidth * scale) / 2, (h - pc::kScreenHeight * scale) / 2,
                  pc::kScreenWidth * scale, pc::kScreenHeight * scale};
  SDL_SetRenderDrawColor(renderer_, 0x10, 0x10, 0x10, 0xFF);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

}  // namespace desktop
