// The functions the page calls. One program runs at a time; the host lives while it runs.
#include <emscripten.h>

#include <memory>
#include <string>

#include "web/web_host.h"

namespace {

// The page's one running program, reached from the page's event handlers.
std::unique_ptr<web::Host> g_host;

EM_JS(void, page_ended, (int code), { Module.page.ended(code); });

host::Modifiers modifiers(int bits) {
  host::Modifiers m;
  m.left_shift = bits & 1;
  m.right_shift = bits & 2;
  m.ctrl = bits & 4;
  m.alt = bits & 8;
  m.num_lock = bits & 16;
  return m;
}

}  // namespace

extern "C" {

// Runs the program on a new PC; the page hears of its end by page_ended. name: the font's
// file name as the page holds it; options: the rest of the command line (with no name, all
// of it); fonts: the font driver's files.
EMSCRIPTEN_KEEPALIVE void kdj_run(const char* name, const char* options, const char* fonts) {
  web::Settings settings;
  settings.fonts = fonts;
  g_host = std::make_unique<web::Host>(settings);
  const int code = g_host->run(name, options);
  g_host.reset();
  page_ended(code);
}

// modifiers: bit 0 left Shift, 1 right Shift, 2 Ctrl, 3 Alt, 4 Num Lock.
EMSCRIPTEN_KEEPALIVE int kdj_key_down(const char* key, const char* code, int modifiers_held) {
  return g_host && g_host->key_down(key, code, modifiers(modifiers_held)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kdj_held(int modifiers_held) {
  if (g_host) g_host->held(modifiers(modifiers_held));
}

EMSCRIPTEN_KEEPALIVE void kdj_text(const char* utf8) {
  if (g_host) g_host->text(utf8);
}

EMSCRIPTEN_KEEPALIVE void kdj_pointer_move(int dx, int dy) {
  if (g_host) g_host->pointer_move(dx, dy);
}

EMSCRIPTEN_KEEPALIVE void kdj_left_button(int down) {
  if (g_host) g_host->left_button(down != 0);
}

EMSCRIPTEN_KEEPALIVE void kdj_set_scale(int scale) {
  if (g_host) g_host->set_scale(scale);
}

// Whether keys wait in the type-ahead buffer.
EMSCRIPTEN_KEEPALIVE int kdj_keys_pending() {
  return g_host && !g_host->machine().keyboard.empty() ? 1 : 0;
}

}  // extern "C"
