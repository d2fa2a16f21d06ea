#include "run/run.h"

#include <algorithm>
#include <optional>

#include "browser/character_table.h"
#include "browser/table_navigation.h"
#include "codes/ascii.h"
#include "editor/dot_editor.h"
#include "editor/menus.h"
#include "run/font_loader.h"
#include "screen/font_driver_interface.h"
#include "screen/graphics.h"
#include "startup/display_mode.h"
#include "startup/error_trap.h"
#include "startup/messages.h"

namespace kdj {

namespace {

[[noreturn]] void fail(Program& p, int16_t message, bool beep) {
  p.pc.dos.close_all();
  show_message(p, message);
  if (beep) error_beep(p);
  throw ProgramEnd{};
}

Bytes trim_blanks(const Bytes& s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == Bytes::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Where the option text last gives an option, "/" or "-" and its name; npos when nowhere.
size_t last_option(const Bytes& options, const Bytes& name) {
  const size_t slash = options.rfind("/" + name), dash = options.rfind("-" + name);
  if (slash == Bytes::npos) return dash;
  return dash == Bytes::npos ? slash : std::max(slash, dash);
}

// The coding the option text forces: /UNI or /SJIS (or with "-"), the last one given.
std::optional<Coding> coding_option(const Bytes& options) {
  const size_t uni = last_option(options, "UNI"), sjis = last_option(options, "SJIS");
  if (uni == Bytes::npos && sjis == Bytes::npos) return std::nullopt;
  if (sjis == Bytes::npos || (uni != Bytes::npos && uni > sjis)) return Coding::unicode;
  return Coding::shift_jis;
}

void start(Program& p, const Bytes& command_line) {
  p.browser.code_bitmap.assign(2, 0);
  const Bytes line = trim_blanks(command_line.substr(0, command_line.find('\r')));
  p.display.entry_mode = get_video_mode(p);
  read_menu_table(p);
  install_error_trap(p);

  if (line.empty() || line.find_first_of("?*") != Bytes::npos) fail(p, 1, false);
  const size_t blank = line.find(' ');
  if (blank == Bytes::npos) {
    p.font_path = line;
    p.option_text.clear();
  } else {
    // Leading blanks of the option stay: only its "VM=", "BIG", "UNI" and "SJIS" are ever
    // looked for.
    p.font_path = line.substr(0, blank);
    p.option_text = codes::upper(line.substr(blank + 1));
  }
  p.big_glyphs = last_option(p.option_text, "BIG") != Bytes::npos;
  p.coding_option = coding_option(p.option_text);
  // The glyph operations' scratch grows only for the larger glyphs.
  p.screen.glyph_buffer.assign(p.big_glyphs ? kBigGlyphScratch : kGlyphScratch, 0);

  const int16_t attribute = file_attributes(p, p.font_path);
  if (attribute == -1) fail(p, 8, true);
  if (attribute & 0x18) fail(p, 10, true);
  p.font.read_only = (attribute & 7) != 0;

  load_font(p);
  p.font.bytes_per_glyph = static_cast<int16_t>((p.font.glyph_width + 7) / 8 * p.font.glyph_height);
  if (init_font_driver(p) != 0) fail(p, 5, false);
  if (!select_display_mode(p)) throw ProgramEnd{};
  set_cursor_shape(p, 32, 0);

  p.table_row_height = table_layout(p.font.glyph_width, p.font.glyph_height).row_pitch;
  p.current.page_index = 0;
  p.current.current_page = 0;
  p.current.page_offset = 0;
  p.edit_pattern.assign(p.font.bytes_per_glyph, '\0');
  p.reference_pattern = p.edit_pattern;
  p.current.stored_pattern.assign(p.font.bytes_per_glyph, '\0');
}

void main_loop(Program& p) {
  for (;;) {
    p.current.stored_pattern.assign(p.font.bytes_per_glyph, '\0');
    browse_characters(p);
    if (p.current.stored_pattern.empty()) return;
    run_dot_editor(p);
    if (p.current.stored_pattern.empty()) return;
    fill_box(p, 0, 4, 79, 96, 0);
  }
}

void finish(Program& p) {
  set_video_mode(p, p.display.entry_mode, 0);
  set_cursor_shape(p, 6, 7);
  p.pc.dos.close_all();
  p.font.handle = 0;
}

// The trap refers to this run's Program: it must not outlive it, whichever way the run ends.
struct TrapGuard {
  pc::Runtime& runtime;
  ~TrapGuard() { runtime.error_handler = nullptr; }
};

}  // namespace

int run_program(pc::Pc& machine, const pc::Bytes& command_line) {
  const Program* running = nullptr;
  return run_program_watched(machine, command_line, running);
}

int run_program_watched(pc::Pc& machine, const pc::Bytes& command_line, const Program*& running) {
  Program p(machine);
  struct Shown {
    const Program*& running;
    ~Shown() { running = nullptr; }
  } shown{running};
  running = &p;
  TrapGuard guard{machine.runtime};
  machine.ending = {};
  try {
    start(p, command_line);
    main_loop(p);
    finish(p);
  } catch (const ProgramEnd&) {
  } catch (const pc::RuntimeFault& fault) {
    // A failure with no trap to take it: the run-time environment ends the program.
    machine.ending.run_time_error = fault.code;
  }
  machine.dos.close_all();
  machine.trace.line("exit 0");
  return 0;
}

}  // namespace kdj
