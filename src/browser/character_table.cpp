#include "browser/character_table.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "browser/code_convert.h"
#include "browser/code_map.h"
#include "browser/mode_banner.h"
#include "browser/rename.h"
#include "browser/table_navigation.h"
#include "codes/ascii.h"
#include "dialogs/confirm.h"
#include "dialogs/info.h"
#include "fontfile/font_bytes.h"
#include "program/sjis_literal.h"
#include "screen/glyph_ops.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/keys.h"
#include "screen/text_output.h"

namespace kdj {

const char kTitleBanner[] = " KD ver 0.27a  FONTX2 bitmap font editor for DCGA  ";
static_assert(sizeof(kTitleBanner) == 52, "the title banner fills 51 columns");

namespace {

constexpr char kCtrlQ = key::ctrl('Q');

constexpr int16_t kHeaderRow = 24;
constexpr int16_t kViewColumn = 55;

// What follows a key: the cursor loop again, the page drawn, the page read and drawn, or
// the end of the call.
enum class After { Stay, Draw, Load, Return };

class Table {
 public:
  explicit Table(Program& p)
      : p_(p),
        w_(p.font.glyph_width),
        h_(p.font.glyph_height),
        b_(p.font.bytes_per_glyph),
        double_byte_(p.font.code_type != 0),
        save_mode_(p.edit_mode == EditMode::save),
        layout_(table_layout(w_, h_)) {}

  void run();

 private:
  TablePages pages() const {
    return {p_.font.page_size, p_.font.page_total, p_.font.bytes_per_glyph, layout_.columns,
            layout_.capacity()};
  }
  int16_t count() const { return pages().count(p_.current.current_page); }
  uint16_t page_start() const {
    const int32_t k = p_.current.current_page;
    if (count() == 0 || static_cast<size_t>(k) >= p_.font.page_start.size()) return 0;
    return p_.font.page_start[k];
  }
  int16_t col() const { return p_.current.page_index % layout_.columns; }
  int16_t row() const { return p_.current.page_index / layout_.columns; }
  int16_t column_of(int16_t c) const { return kTableLeft + layout_.column_pitch * c; }
  int16_t row_of(int16_t r) const { return kTableTop + p_.table_row_height * r; }
  int16_t cell_column() const { return column_of(col()); }
  int16_t cell_row() const { return row_of(row()); }
  // A pattern of exactly b bytes, for drawing.
  Bytes sized(Bytes pattern) const {
    pattern.resize(std::max<int16_t>(b_, 0), '\0');
    return pattern;
  }

  Bytes column_header() const;
  void enter();
  void load_page();
  void draw_page();
  After cursor_loop();
  Bytes two_stroke(bool& shift, After& done);
  void scroll_page(GlyphOperation operation);
  After dispatch(const Bytes& key, bool shift);
  After move(TableKey key, bool shift);
  After pick();
  After leave();
  After info();
  After rename();
  After jump();
  bool ask(const Bytes& question, Answer preselected) {
    return kdj::ask(p_, question, preselected, ConfirmLayout::framed);
  }

  Program& p_;
  const int16_t w_, h_, b_;
  const bool double_byte_;
  const bool save_mode_;
  const TableLayout layout_;
};

void Table::run() {
  enter();
  After next = After::Load;
  for (;;) {
    if (next == After::Load) load_page();
    if (next == After::Load || next == After::Draw) draw_page();
    next = cursor_loop();
    if (next == After::Return) return;
  }
}

void Table::enter() {
  p_.screen.status_text = Bytes(29, ' ');
  show_status(p_);
  draw_text(p_, kTitleBanner, 27, 0, 1);
  draw_text(p_, "  ", 78, 0, 1);
  fill_box(p_, 0, 4, 79, 96, 0);
  set_cursor_cell(p_, 0, 0, 1, 1);
  show_mode_banner(p_);
}

void Table::load_page() {
  const int64_t at = p_.font.header_length + p_.current.page_offset;
  const uint32_t n = static_cast<uint32_t>(std::max(0, count() * b_));
  p_.browser.page_buffer = read_font_bytes(p_, static_cast<uint32_t>(std::max<int64_t>(at, 0)), n);
  p_.browser.page_buffer.resize(n, '\0');
  flush_keyboard(p_);
  // Below the top of the page's last row, the rows of a longer page drawn before go.
  const int16_t across = layout_.columns;
  const int16_t rows = static_cast<int16_t>((count() + across - 1) / across);
  const int16_t top =
      std::max<int16_t>(kHeaderRow, static_cast<int16_t>(row_of(rows) - p_.table_row_height));
  if (rows < layout_.rows) fill_box(p_, 0, static_cast<int16_t>(top / 4), 53, 95, 0);
}

// "+0 +1 ... +F" over 16 cells of 3 columns; over fewer, wider cells a label over each.
Bytes Table::column_header() const {
  Bytes header;
  for (int16_t c = 0; c < layout_.columns; ++c) {
    if (c > 0) header.resize(static_cast<size_t>(layout_.column_pitch * c), ' ');
    header += "+" + hex_text(static_cast<uint16_t>(c), 1);
  }
  return header;
}

void Table::draw_page() {
  draw_text(p_, column_header(), kTableLeft, kHeaderRow, 0);
  const int16_t n = count();
  const int16_t across = layout_.columns;
  const Bytes filler(std::max<int16_t>(b_, 0), '\x55');
  for (int16_t r = 0; across * r <= n - 1; ++r) {
    const int16_t y = row_of(r);
    draw_text(p_, hex_text(static_cast<uint16_t>(page_start() + across * r), 4), 1, y, 0);
    const int16_t last = across * r < n - (across - 1) ? across - 1 : (n % across) - 1;
    for (int16_t c = 0; c < across; ++c) {
      const Bytes glyph =
          c <= last ? p_.browser.page_buffer.substr((across * r + c) * b_, b_) : filler;
      draw_glyph(p_, glyph, column_of(c), y, w_, h_, 0);
    }
  }
  draw_frame(p_, kViewColumn, kTableTop, kViewColumn + magnified_columns(w_, h_),
             kTableTop + magnified_rows(w_, h_));
  if (save_mode_) {
    draw_text(p_, " Save Font Pattarn", 57, 24, 0);
  } else if (!double_byte_) {
    draw_text(p_, "  Ascii Code:", 57, 24, 0);
  } else if (!unicode_coded(p_.font)) {
    draw_text(p_, "Sjis:", 57, 24, 0);
    draw_text(p_, "JIS:", 68, 24, 0);
  }
}

After Table::cursor_loop() {
  Selection& s = p_.current;
  const bool has_cell = count() > 0;
  s.page_index = std::clamp<int16_t>(s.page_index, 0, std::max<int16_t>(count() - 1, 0));
  s.sjis = static_cast<uint16_t>(page_start() + s.page_index);
  s.jis = lax_sjis_to_jis(s.sjis);
  if (!save_mode_) {
    if (!double_byte_) {
      draw_text(p_, hex_text(s.sjis, 2), 70, 24, 0);
    } else if (unicode_coded(p_.font)) {
      draw_text(p_, code_point_text(s.sjis), 57, 24, 0);
    } else {
      draw_text(p_, hex_text(s.sjis, 4), 62, 24, 0);
      draw_text(p_, s.jis == 0 ? Bytes("----") : hex_text(s.jis, 4), 72, 24, 0);
    }
  }
  s.stored_pattern = has_cell ? p_.browser.page_buffer.substr(s.page_index * b_, b_) : Bytes();

  if (save_mode_) {
    draw_magnified(p_, sized(p_.edit_pattern), kViewColumn, kTableTop, w_, h_);
  } else {
    Bytes view = s.stored_pattern;
    overlay_glyph(view, p_.edit_pattern);
    draw_magnified(p_, sized(view), kViewColumn, kTableTop, w_, h_);
  }

  Bytes key;
  for (;;) {
    if (has_cell)
      draw_glyph(p_, s.stored_pattern, cell_column(), cell_row(), w_, h_, blink_phase(p_));
    p_.reading = Reading::table;
    key = read_key(p_);
    p_.reading = Reading::other;
    if (!key.empty()) break;
  }
  bool shift = (read_shift_flags(p_) & 3) != 0;
  if (has_cell) draw_glyph(p_, s.stored_pattern, cell_column(), cell_row(), w_, h_, 0);

  if (key.size() == 1 && key[0] == kCtrlQ) {
    After done = After::Stay;
    key = two_stroke(shift, done);
    if (done != After::Stay) return done;
  }
  return dispatch(key, shift);
}

// The second key of Ctrl-Q, turned into the key it stands for; the page scroll and the code
// map are carried out here and report what follows in `done`.
Bytes Table::two_stroke(bool& shift, After& done) {
  draw_text(p_, "[2stroke key]", 0, 0, 1);
  const Bytes key = codes::upper(poll_key(p_));
  draw_text(p_, Bytes(13, ' '), 0, 0, 1);

  // A letter, or the letter with Ctrl, that stands for another key (with Shift up, down or
  // as held).
  struct StandsFor {
    char letter;
    const Bytes& key;
    std::optional<bool> shift;
  };
  static const StandsFor kStandsFor[] = {
      {'E', key::home, false}, {'X', key::end, false},       {'R', key::home, true},
      {'C', key::end, true},   {'N', key::f2, std::nullopt}, {'G', key::f3, std::nullopt},
  };
  for (const StandsFor& row : kStandsFor) {
    if (key != Bytes(1, row.letter) && key != Bytes(1, key::ctrl(row.letter))) continue;
    if (row.shift) shift = *row.shift;
    return row.key;
  }
  for (const auto& [arrow, operation] : {std::pair{&key::left, GlyphOperation::move_left},
                                         std::pair{&key::right, GlyphOperation::move_right},
                                         std::pair{&key::up, GlyphOperation::move_up},
                                         std::pair{&key::down, GlyphOperation::move_down}}) {
    if (key != *arrow) continue;
    scroll_page(operation);
    done = After::Draw;
    return {};
  }
  if (key == Bytes(1, key::ctrl('P'))) {
    if (double_byte_) {
      run_code_map(p_);
      done = After::Draw;
    }
    return {};
  }
  return {};
}

void Table::scroll_page(GlyphOperation operation) {
  Bytes& buffer = p_.browser.page_buffer;
  const Bytes seen = buffer;  // the page as read: what the scroll writes over
  for (int16_t k = 0; k < count(); ++k) {
    Bytes glyph = buffer.substr(k * b_, b_);
    transform_glyph(p_, glyph, w_, h_, operation);
    buffer.replace(k * b_, b_, glyph);
  }
  if (buffer.empty()) return;  // a write of nothing would cut the file at the page
  const int64_t at = p_.font.header_length + p_.current.page_offset;
  write_font_bytes(p_, static_cast<uint32_t>(std::max<int64_t>(at, 0)), buffer, seen);
}

After Table::dispatch(const Bytes& key, bool shift) {
  struct Row {
    const Bytes& key;
    After (Table::*action)();
  };
  static const Bytes kLetterQ = "q", kCapitalQ = "Q";
  static const Row kRows[] = {
      {key::tab, &Table::info},   {key::enter, &Table::pick}, {key::f2, &Table::rename},
      {key::f3, &Table::jump},    {key::esc, &Table::leave},  {kLetterQ, &Table::leave},
      {kCapitalQ, &Table::leave},
  };
  for (const Row& row : kRows)
    if (key == row.key) return (this->*row.action)();
  if (const std::optional<TableKey> moved = table_key(key)) return move(*moved, shift);
  return After::Stay;
}

After Table::info() {
  show_info(p_);
  return After::Draw;
}

After Table::rename() {
  if (p_.font.font_name == kHeaderlessName || p_.font.read_only) return After::Stay;
  rename_font(p_);
  return After::Draw;
}

After Table::jump() {
  if (!double_byte_) return After::Stay;
  bool cancelled = false;
  run_jump_screen(p_, cancelled);
  return cancelled ? After::Draw : After::Load;
}

After Table::move(TableKey key, bool shift) {
  Selection& s = p_.current;
  const TableMove m =
      navigate_table(pages(), {s.current_page, s.page_index, s.page_offset}, key, shift);
  s.current_page = m.to.page;
  s.page_index = m.to.index;
  s.page_offset = m.to.offset;
  return m.reload ? After::Load : After::Stay;
}

After Table::pick() {
  // A read-only font picks nothing; nor does a page without characters.
  if (p_.font.read_only || count() == 0) return After::Stay;
  if (p_.edit_mode == EditMode::impose) {
    if (ask(u8"  文字合成します."_sjis, Answer::yes)) {
      return After::Return;
    }
    show_mode_banner(p_);
    return After::Stay;
  }
  if (p_.edit_mode == EditMode::save) {
    draw_glyph(p_, sized(p_.edit_pattern), cell_column(), cell_row(), w_, h_, 1);
    if (ask(u8"この位置にSaveします."_sjis, Answer::yes)) {
      return After::Return;
    }
    show_mode_banner(p_);
    return After::Stay;
  }
  return After::Return;  // select and view mode
}

After Table::leave() {
  p_.current.stored_pattern.clear();
  bool yes = false;
  switch (p_.edit_mode) {
    case EditMode::impose:
      return After::Return;
    case EditMode::save:
      yes = ask(u8"Save処理を中止します."_sjis, Answer::yes);
      break;
    case EditMode::view:
      yes = ask(u8"View処理を中止します."_sjis, Answer::yes);
      break;
    case EditMode::select:
      yes = ask(u8"   KD を終了します."_sjis, Answer::no);
      break;
  }
  if (yes) return After::Return;
  show_mode_banner(p_);
  return After::Stay;
}

}  // namespace

void browse_characters(Program& p) {
  p.pc.screen = "character table";
  Table(p).run();
}

}  // namespace kdj
