#include "desktop/notice.h"

#include <unistd.h>

#include <fstream>

namespace desktop {

bool notices_shown(bool display) {
  return display && isatty(STDERR_FILENO) == 0;
}

void show_notice(const Getenv& getenv, const std::string& title, const std::string& text,
                 SDL_Window* parent) {
  if (const char* log = getenv("KDJ_MESSAGE_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << title << '\n' << text << (text.empty() || text.back() != '\n' ? "\n" : "") << std::flush;
    return;
  }
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent);
}

std::string notice_text(const std::string& program_text) {
  std::string text;
  for (char c : program_text)
    if (c != '\r') text += c;
  while (!text.empty() && text.front() == '\n') text.erase(0, 1);
  return text;
}

}  // namespace desktop
