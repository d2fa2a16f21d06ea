// The functions the page calls. One program runs at a time; the host lives while it runs.
#include <emscripten.h>

#include <memory>
#include <string>

#include "editor/dot_editor.h"
#include "screen/glyph_ops.h"
#include "web/web_host.h"

namespace {

// The page's one running program, reached from the page's event handlers.
std::unique_ptr<web::Host> g_host;

EM_JS(void, page_ended, (int code), { Module.page.ended(code); });

// The modifier bits the page passes with its key events.
enum ModifierBit : int { kLeftShift = 1, kRightShift = 2, kCtrl = 4, kAlt = 8, kNumLock = 16 };

host::Modifiers modifiers(int bits) {
  host::Modifiers m;
  m.left_shift = bits & kLeftShift;
  m.right_shift = bits & kRightShift;
  m.ctrl = bits & kCtrl;
  m.alt = bits & kAlt;
  m.num_lock = bits & kNumLock;
  return m;
}

}  // namespace

extern "C" {

// What the page and the program agree on, as JSON: the modifier bits by the names of
// KeyboardEvent's modifier keys, and where the dot editor's magnifier stands in screen dots
// (its cells 8 mickeys wide), so that a click on a cell moves the pen onto that cell.
EMSCRIPTEN_KEEPALIVE const char* kdj_contract() {
  static const std::string contract =
      "{\"modifiers\":{\"ShiftLeft\":" + std::to_string(kLeftShift) +
      ",\"ShiftRight\":" + std::to_string(kRightShift) + ",\"Control\":" + std::to_string(kCtrl) +
      ",\"Alt\":" + std::to_string(kAlt) + ",\"NumLock\":" + std::to_string(kNumLock) +
      "},\"magnifier\":{\"x\":" + std::to_string(kdj::kMagnifierColumn * 8) +
      ",\"y\":" + std::to_string(kdj::kMagnifierRow) +
      ",\"cell\":" + std::to_string(kdj::kMagnifierCell) + "}}";
  return contract.c_str();
}

// The pixels a dot of the magnifier takes, and the mickeys that cross it, for a glyph size: the
// contract's cell up to 24 dots, fewer for larger glyphs (/BIG).
EMSCRIPTEN_KEEPALIVE int kdj_magnifier_cell(int width, int height) {
  return kdj::magnifier_cell(static_cast<int16_t>(width), static_cast<int16_t>(height));
}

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

EMSCRIPTEN_KEEPALIVE int kdj_key_down(const char* key, const char* code, int modifiers_held) {
  return g_host && g_host->key_down(key, code, modifiers(modifiers_held)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void kdj_held(int modifiers_held) {
  if (g_host) g_host->held(modifiers(modifiers_held));
}

EMSCRIPTEN_KEEPALIVE void kdj_text(const char* utf8) {
  if (g_host) g_host->text(utf8);
}

// Mouse motion in mickeys, one a screen dot.
EMSCRIPTEN_KEEPALIVE void kdj_pointer_move(int dx, int dy) {
  if (g_host) g_host->pointer_move(dx, dy);
}

EMSCRIPTEN_KEEPALIVE void kdj_left_button(int down) {
  if (g_host) g_host->left_button(down != 0);
}

// Whether keys wait in the type-ahead buffer.
EMSCRIPTEN_KEEPALIVE int kdj_keys_pending() {
  return g_host && !g_host->machine().keyboard.empty() ? 1 : 0;
}

}  // extern "C"
