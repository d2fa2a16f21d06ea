// Errors of SDL's X connection. Xlib's own handler prints a raw error and ends the program
// when another client destroys the window (xdotool windowclose); kdj takes them instead, so
// that a lost window is opened anew and the program asked to end as the close button asks.
#pragma once

namespace desktop {

// Takes the X errors from now on, before SDL's video starts and until it has ended (nothing
// without DISPLAY or libX11).
void take_x_errors();

// Whether an error named this X window (a window SDL reports by SDL_GetWindowWMInfo) since
// the last call.
bool x_window_lost(unsigned long window);

}  // namespace desktop
