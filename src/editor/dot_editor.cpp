// The dot editor: its screen, its loop with the pen, and the mouse.
#include "editor/dot_editor.h"

#include <algorithm>
#include <string>

#include "editor/commands.h"
#include "editor/history.h"
#include "editor/menus.h"
#include "program/sjis_literal.h"
#include "screen/glyph_ops.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/text_output.h"
#include "startup/messages.h"

namespace kdj {

namespace {

const Bytes kMouseMotion("\0\0", 2);

const char kBlankStatus[] = "         ";

// The control characters of the whole-pattern operations, in GlyphOperation code order.
constexpr char kPatternKeys[] = {key::ctrl('H'), key::ctrl('S'), key::ctrl('D'), key::ctrl('V'),
                                 key::ctrl('E'), key::ctrl('X'), key::ctrl('I'), '\0'};

// Ctrl+Z undoes a step; Ctrl+Y, or Ctrl+Z with Shift, redoes one.
const Bytes kUndoKey(1, key::ctrl('Z'));
const Bytes kRedoKey(1, key::ctrl('Y'));

// The edit pane (its magnifier from column 10, the preview after its frame) and the
// reference pane (the preview on column 42, the magnifier from 47), both from row 64. Up to 24
// dots a cell is 8 x 8 pixels, so a magnifier is W columns; a larger glyph's cells shrink to
// fit 24 columns by 192 rows, and the reference pane moves right so that its preview, up to 8
// columns wide, keeps a column free on either side.
struct Geometry {
  int16_t w, h;
  int16_t cell;               // magnifier pixels a dot
  int16_t span, depth;        // a magnifier's byte columns and (rounded to 4) pixel rows
  int16_t preview;            // the edit preview's column
  int16_t reference_preview;  // the reference preview's column
  int16_t reference;          // the reference magnifier's column
};

Geometry geometry(const Program& p) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  const auto span = magnified_columns(w, h);
  const auto preview_columns = static_cast<int16_t>((w + 7) / 8);
  const auto preview = static_cast<int16_t>(kMagnifierColumn + 1 + span);
  const auto reference_preview =
      std::max<int16_t>(42, static_cast<int16_t>(preview + preview_columns + 1));
  const auto reference =
      std::max<int16_t>(47, static_cast<int16_t>(reference_preview + preview_columns + 2));
  return {w,        h, magnifier_cell(w, h), span, magnified_rows(w, h), preview, reference_preview,
          reference};
}

void draw_help(Program& p) {
  fill_box(p, 0, 80, 79, 95, 0xFF);
  draw_text(p, Bytes(80, '\x06'), 0, 304, 1);
  draw_text(p, u8" 機 能 説 明 "_sjis, 34, 304, 1);
  draw_text(p, u8"[ F1 ]   メニュー１"_sjis, 7, 320, 1);
  draw_text(p, u8"[ F2 ]   メニュー２"_sjis, 7, 340, 1);
  draw_text(p, "[SHIFT]  Dot ON/OFF", 7, 360, 1);
  draw_text(p, u8"カーソル移動"_sjis, 52, 344, 1);
  draw_text(p, u8"Ｗ　Ｅ  Ｒ"_sjis, 67, 320, 1);
  draw_text(p, u8"Ｓ←  →Ｄ"_sjis, 67, 344, 1);
  // The arrows go over the blanks of the middle line.
  draw_text(p, u8"↑"_sjis, 71, 336, 1);
  draw_text(p, u8"↓"_sjis, 71, 352, 1);
  draw_text(p, u8"Ｚ  Ｘ  Ｃ"_sjis, 67, 368, 1);
}

void draw_code_line(Program& p) {
  if (p.font.code_type == 0) {
    const uint16_t code =
        static_cast<uint16_t>(p.font.page_start.at(p.current.current_page) + p.current.page_index);
    draw_text(p, "Ascii:" + hex_text(code, 2), 10, 40, 0);
    return;
  }
  if (unicode_coded(p.font)) {
    draw_text(p, code_point_text(p.current.sjis), 10, 40, 0);
    return;
  }
  if (p.current.jis != 0) draw_text(p, "JIS:" + hex_text(p.current.jis, 4), 21, 40, 0);
  draw_text(p, "Sjis:" + hex_text(p.current.sjis, 4), 10, 40, 0);
}

void build_screen(Program& p) {
  const Geometry g = geometry(p);
  fill_box(p, 0, 4, 79, 76, 0);
  draw_help(p);
  p.screen.status_text.clear();
  draw_frame(p, kMagnifierColumn, kMagnifierRow, static_cast<int16_t>(kMagnifierColumn + g.span),
             static_cast<int16_t>(kMagnifierRow + g.depth));
  p.editor.cursor_column = 1;
  p.editor.cursor_row = 1;
  // Reference pane, with the cursor cell outside every pattern so that no cell is marked.
  set_cursor_cell(p, 0, 0, 1, 1);
  draw_text(p, u8"参照画面"_sjis, static_cast<int16_t>(g.reference + g.span / 3 - 2), 40, 0);
  draw_magnified(p, p.reference_pattern, g.reference, 64, g.w, g.h);
  draw_glyph(p, p.reference_pattern, g.reference_preview, 64, g.w, g.h, 0);
  draw_frame(p, g.reference, 64, static_cast<int16_t>(g.reference + g.span),
             static_cast<int16_t>(64 + g.depth));
  draw_code_line(p);
  p.edit_mode = EditMode::select;
  p.editor.pen_down = false;
  p.editor.pen_mode = DotAction::test;
  p.editor.mouse_x = 0;
  p.editor.mouse_y = 0;
}

void draw_edit_views(Program& p) {
  const Geometry g = geometry(p);
  draw_magnified(p, p.edit_pattern, kMagnifierColumn, kMagnifierRow, g.w, g.h);
  draw_glyph(p, p.edit_pattern, g.preview, kMagnifierRow, g.w, g.h, 0);
}

Bytes two_places(int16_t n) {
  Bytes digits = std::to_string(n);
  return digits.size() < 2 ? Bytes(2 - digits.size(), ' ') + digits : digits;
}

void draw_cursor_position(Program& p) {
  draw_text(
      p, "[ " + two_places(p.editor.cursor_column) + ", " + two_places(p.editor.cursor_row) + "]",
      18, 0, 1);
}

void set_status(Program& p, const Bytes& text) {
  p.screen.status_text = text;
  show_status(p);
}

// Polls keyboard, mouse and shift flags until a key or a mouse motion arrives; the pen is
// tracked on every round, and each stroke, from its press to its release, is one step.
Bytes poll(Program& p, EditHistory& history, int16_t& dx, int16_t& dy, int16_t& flags) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  Bytes key;
  while (key.empty()) {
    p.reading = Reading::dot_editor;
    key = read_key(p);
    p.reading = Reading::other;
    const uint16_t buttons = read_mouse(p, dx, dy);
    if (dx != 0 || dy != 0) key = kMouseMotion;
    flags = read_shift_flags(p);
    const bool pen = (flags & 3) != 0 || (buttons & 1) != 0;
    if (pen && !p.editor.pen_down) {
      record_step(history, p.edit_pattern);
      history.press_only = true;
      if (dot_at_cursor(p, p.edit_pattern, w, h, DotAction::toggle) != 0) {
        p.editor.pen_mode = DotAction::set;
        set_status(p, "[Dot ON] ");
      } else {
        p.editor.pen_mode = DotAction::clear;
        set_status(p, "[Dot OFF]");
      }
      draw_edit_views(p);
    }
    if (!pen && p.editor.pen_down) {
      p.editor.pen_mode = DotAction::test;
      set_status(p, kBlankStatus);
      record_step(history, p.edit_pattern);
      history.press_only = false;
    }
    p.editor.pen_down = pen;
  }
  return key;
}

// Summed wider than 16 bits: a large motion stops at the edge instead of wrapping round.
int16_t clamp_add(int16_t value, int16_t delta, int16_t top) {
  return static_cast<int16_t>(std::clamp<int32_t>(int32_t{value} + delta, 0, top));
}

void move_cursor(Program& p, int16_t dc, int16_t dr) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  auto& e = p.editor;
  e.cursor_column = static_cast<int16_t>(std::clamp<int32_t>(e.cursor_column + dc, 1, w));
  e.cursor_row = static_cast<int16_t>(std::clamp<int32_t>(e.cursor_row + dr, 1, h));
}

// The cursor's eight moves: the cursor keys, the keypad's digits and the WordStar letters.
struct CursorMove {
  const char* letters;
  const Bytes& key;
  int16_t dc, dr;
};

const CursorMove* cursor_move(const Bytes& key) {
  static const CursorMove kMoves[] = {
      {"8Ee", key::up, 0, -1},    {"2Xx", key::down, 0, 1},   {"4Ss", key::left, -1, 0},
      {"6Dd", key::right, 1, 0},  {"Zz1", key::end, -1, 1},   {"Cc3", key::pg_dn, 1, 1},
      {"Ww7", key::home, -1, -1}, {"Rr9", key::pg_up, 1, -1},
  };
  for (const CursorMove& move : kMoves) {
    if (key == move.key) return &move;
    if (key.size() == 1 && key[0] != '\0' && Bytes(move.letters).find(key[0]) != Bytes::npos)
      return &move;
  }
  return nullptr;
}

// Runs one key through the key table; a command may leave or re-enter the editor.
CommandResult dispatch(Program& p, EditHistory& history, const Bytes& key, int16_t dx, int16_t dy) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  auto& e = p.editor;
  if (key == key::f2) {
    e.menu_state = 1;
    const Bytes result = editor_menu(p);
    e.menu_pick = result.empty() ? 0 : static_cast<uint8_t>(result[0]);
    fill_box(p, 0, 68, 79, 75, 0);
  } else if (key == key::esc) {
    set_status(p, "[ESC]    ");
    const Bytes letter = read_key_waiting(p);
    set_status(p, kBlankStatus);
    return run_command(p, history, letter);
  } else if (key == key::f1) {
    e.menu_state = 0;
    const Bytes letter = editor_menu(p);
    fill_box(p, 0, 68, 79, 75, 0);
    return run_command(p, history, letter);
  } else if (key == " ") {
    dot_at_cursor(p, p.edit_pattern, w, h, DotAction::toggle);
  } else if (key == kMouseMotion) {
    // A magnifier cell's pixels in mickeys a dot: the cursor keeps pace with the pointer.
    const int16_t cell = magnifier_cell(w, h);
    e.mouse_y = clamp_add(e.mouse_y, dy, static_cast<int16_t>(cell * h - 1));
    e.cursor_row = static_cast<int16_t>(e.mouse_y / cell + 1);
    e.mouse_x = clamp_add(e.mouse_x, dx, static_cast<int16_t>(cell * w - 1));
    e.cursor_column = static_cast<int16_t>(e.mouse_x / cell + 1);
  } else if (const CursorMove* move = cursor_move(key)) {
    move_cursor(p, move->dc, move->dr);
  } else if (key == Bytes(1, key::ctrl('R'))) {
    if (w == h)
      rotate_square(p, p.edit_pattern, p.edit_pattern, w, h);
    else
      transform_glyph(p, p.edit_pattern, w, h, GlyphOperation::half_turn);
  }
  return CommandResult::stay;
}

// Undo or redo. A Shift pressed for the key was taken for the pen, which flipped the dot under
// the cursor: when the pen has done nothing else, that flip is put back. The pen is lifted
// until it is pressed anew, so that the pattern stays as the history left it.
void step_through_history(Program& p, EditHistory& history, const Bytes& key, int16_t flags) {
  const bool shift = (flags & 3) != 0;
  if (shift && history.press_only)
    p.edit_pattern = history.base;
  else
    record_step(history, p.edit_pattern);  // a stroke under way is a step of its own
  const bool redo = key == kRedoKey || shift;
  if (!(redo ? redo_step(history, p.edit_pattern) : undo_step(history, p.edit_pattern)))
    error_beep(p);
  if (p.editor.pen_mode != DotAction::test) {
    p.editor.pen_mode = DotAction::test;
    set_status(p, kBlankStatus);
  }
}

// Runs one key: a change it makes is a step, and so is a stroke under way before it.
CommandResult run_key(Program& p, EditHistory& history, const Bytes& key, int16_t dx, int16_t dy) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  const Bytes before = p.edit_pattern;
  const CommandResult result = dispatch(p, history, key, dx, dy);
  if (result == CommandResult::leave) return result;
  if (result == CommandResult::stay) {
    const auto n =
        key.size() == 1 && key[0] != '\0' ? Bytes(kPatternKeys).find(key[0]) : Bytes::npos;
    if (n != Bytes::npos) transform_glyph(p, p.edit_pattern, w, h, static_cast<GlyphOperation>(n));
  }
  if (p.edit_pattern != before) {
    record_step(history, before);
    record_step(history, p.edit_pattern);
  }
  return result;
}

// One pass after another until a command leaves (false) or re-enters the editor (true).
bool edit_loop(Program& p, EditHistory& history) {
  const int16_t w = p.font.glyph_width, h = p.font.glyph_height;
  auto& e = p.editor;
  for (;;) {
    set_cursor_cell(p, w, h, e.cursor_column, e.cursor_row);
    dot_at_cursor(p, p.edit_pattern, w, h, e.pen_mode);
    draw_edit_views(p);
    draw_cursor_position(p);
    Bytes key;
    int16_t dx = 0, dy = 0, flags = 0;
    if (e.menu_pick >= 64) {
      key = Bytes(1, static_cast<char>(e.menu_pick & 0x1F));
      flags = pc::kCtrl;
      set_shift_flags(p, flags);  // an inversion picked from the menu passes its Ctrl test
      e.menu_pick = 0;
    } else {
      key = poll(p, history, dx, dy, flags);
    }
    if (key == kUndoKey || key == kRedoKey) {
      step_through_history(p, history, key, flags);
      history.press_only = false;
      continue;
    }
    history.press_only = false;
    const CommandResult result = run_key(p, history, key, dx, dy);
    if (result == CommandResult::leave) return false;
    if (result == CommandResult::reenter) return true;
  }
}

}  // namespace

void run_dot_editor(Program& p) {
  p.pc.screen = "dot editor";
  p.edit_pattern = p.current.stored_pattern;
  EditHistory history;
  start_history(history, p.edit_pattern);
  do {
    build_screen(p);
  } while (edit_loop(p, history));
  p.edit_pattern.clear();
}

uint16_t read_mouse(Program& p, int16_t& dx, int16_t& dy) {
  if (p.screen.mouse_present == 0) {
    dx = dy = 0;
    return 0;
  }
  const uint16_t buttons = p.pc.mouse.buttons();
  p.pc.mouse.motion(dx, dy);
  return buttons;
}

}  // namespace kdj
