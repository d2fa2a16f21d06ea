#include "desktop/x_errors.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace desktop {

namespace {

// Xlib's error event, laid out as Xlib.h does (the header is not needed for one handler).
struct XErrorEvent {
  int type;
  void* display;
  unsigned long resourceid;
  unsigned long serial;
  unsigned char error_code, request_code, minor_code;
};

constexpr unsigned char kBadWindow = 3, kBadDrawable = 9;

// Xlib's handler is a plain function: the window it last reported is kept where it can see it.
std::atomic<unsigned long> g_lost_window{0};

int on_x_error(void*, XErrorEvent* e) {
  if (e->error_code == kBadWindow || e->error_code == kBadDrawable)
    g_lost_window.store(e->resourceid);
  return 0;
}

}  // namespace

void take_x_errors() {
  // Only where X may be used: a Wayland session without X never loads libX11.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return;
  // Loaded and kept loaded before SDL opens it, so that SDL takes this handler for the one it
  // found and puts it back as it ends: its wakeups go over a second connection, and one still
  // on its way when the window has gone is reported when SDL closes that connection, after
  // putting its own handler away. Xlib's default would print it and end the program.
  void* lib = dlopen("libX11.so.6", RTLD_NOW);
  if (!lib) return;
  using Handler = int (*)(void*, XErrorEvent*);
  auto set = reinterpret_cast<Handler (*)(Handler)>(dlsym(lib, "XSetErrorHandler"));
  if (set) set(on_x_error);
}

bool x_window_lost(unsigned long window) {
  unsigned long lost = g_lost_window.exchange(0);
  return window != 0 && lost == window;
}

}  // namespace desktop
