// The window that shows the emulated screen while a graphics mode is set.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/video.h"

namespace desktop {

// The largest whole scale at which 640 x 400 and a title bar fit the usable display area.
int fitting_scale();

// The scale KDJ_SCALE asks for (0: none), or the fitting one where that window would be larger
// than the display; `note` then says so.
int window_scale(int asked, std::string& note);

class Window {
 public:
  explicit Window(int scale) : scale_(scale) {}
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { close(); }

  // False with a message when the window cannot be made.
  bool open(std::string& error);
  void close();
  bool is_open() const { return window_ != nullptr; }
  int scale() const { return scale_; }
  // The scale the window shows the screen at now (a window manager may have resized it).
  int shown_scale() const { return shown_scale_; }

  // Shows the screen when it changed since it was last shown (or after redraw()), at most
  // once per display frame. `now_ms`: SDL_GetTicks(). Returns how many milliseconds a
  // change not shown yet waits for its frame, or -1 when the window shows the screen.
  int present_if_due(const pc::Video& video, uint32_t now_ms);
  // Shows 640 x 400 pixels (nonzero lit) other than the video memory's: the text screen.
  void show(const std::vector<uint8_t>& pixels);
  void set_title(const std::string& title);
  // The X11 window's id, or 0 (another video driver, or no window).
  unsigned long x_window() const;
  SDL_Window* sdl_window() const { return window_; }
  // The screen dot at a point of the window (it may lie outside the screen).
  void screen_dot(int window_x, int window_y, int& x, int& y) const;
  // The window was uncovered: everything is drawn again at the next frame.
  void redraw() { stale_ = true; }
  // A window manager resized the window: the screen is fitted to it anew.
  void resized();
  uint32_t presents() const { return presents_; }  // frames shown since the window opened
  uint32_t frame_ms() const { return frame_ms_; }

 private:
  bool changed(const pc::Video& video) const;
  void present(const pc::Video& video);
  void draw_pixels();
  bool fit_to_window();

  int scale_;
  std::string title_ = "kdj";
  SDL_Window* window_ = nullptr;
  SDL_Cursor* cursor_ = nullptr;
  SDL_Surface* canvas_ = nullptr;  // the screen at the shown scale
  int shown_scale_ = 1;
  int origin_x_ = 0, origin_y_ = 0;  // of the canvas in the window
  uint32_t frame_ms_ = 17;           // one display frame
  uint32_t last_present_ = 0;
  bool stale_ = true;
  uint32_t presents_ = 0;
  // What the window shows now.
  std::array<uint8_t, pc::kVideoMemorySize> shown_{};
  uint32_t shown_generation_ = 0;
  bool shown_four_bank_ = false;
  bool other_shown_ = false;  // show() drew something else since
  std::vector<uint8_t> shown_pixels_;
  std::vector<uint8_t> pixels_;
};

}  // namespace desktop
