// Messages a user who started kdj from the desktop (standard error no terminal) would not see:
// shown in a message box as well.
#pragma once

#include <SDL.h>

#include <string>

#include "desktop/settings.h"

namespace desktop {

// Whether the messages also go to a box: standard error is no terminal and a display is open.
bool notices_shown(bool display);

// Shows the text in a message box (over `parent`, or none) until the user closes it. With
// KDJ_MESSAGE_LOG set (the tests), the title and the text are appended to that file instead.
void show_notice(const Getenv& getenv, const std::string& title, const std::string& text,
                 SDL_Window* parent);

// The program's texts for a box: CR LF as LF, and nothing but the text.
std::string notice_text(const std::string& program_text);

}  // namespace desktop
