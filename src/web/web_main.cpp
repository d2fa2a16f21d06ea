// The functions the page calls. One program runs at a time; the host lives while it runs.
#include <emscripten.h>

#include <cstring>
#include <memory>
#include <string>

#include "browser/table_navigation.h"
#include "editor/dot_editor.h"
#include "program/program.h"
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

// What a press on screen pixel (x, y) is to the screen that last read the keyboard, as JSON:
// {"reading":"dot_editor"}, {"reading":"table","index":I,"target":T,"columns":C} (the cursor's
// cell on the page, the cell pressed or -1 where none is, the cells a row), or
// {"reading":"other"}. The caller frees it.
EMSCRIPTEN_KEEPALIVE char* kdj_press_at(int x, int y) {
  const kdj::Program* p = g_host ? g_host->program() : nullptr;
  const kdj::Reading reading = p ? p->reading : kdj::Reading::other;
  std::string answer = "{\"reading\":\"other\"}";
  if (reading == kdj::Reading::dot_editor) {
    answer = "{\"reading\":\"dot_editor\"}";
  } else if (reading == kdj::Reading::table) {
    const kdj::TableLayout layout = kdj::table_layout(p->font.glyph_width, p->font.glyph_height);
    const kdj::TablePages pages{p->font.page_size, p->font.page_total, p->font.bytes_per_glyph,
                                layout.columns, layout.capacity()};
    int target = kdj::table_cell_at(layout, x, y);
    if (target >= pages.count(p->current.current_page)) target = -1;
    answer = "{\"reading\":\"table\",\"index\":" + std::to_string(p->current.page_index) +
             ",\"target\":" + std::to_string(target) +
             ",\"columns\":" + std::to_string(layout.columns) + "}";
  }
  return strdup(answer.c_str());
}

// Ends the program at its next keyboard read; the page hears of it by page_ended(-1).
EMSCRIPTEN_KEEPALIVE void kdj_power_off() {
  if (g_host) g_host->power_off();
}

// Whether keys wait in the type-ahead buffer.
EMSCRIPTEN_KEEPALIVE int kdj_keys_pending() {
  return g_host && !g_host->machine().keyboard.empty() ? 1 : 0;
}

}  // extern "C"
