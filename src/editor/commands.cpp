// The dot editor's seven commands and the glyph write-back.
#include "editor/commands.h"

#include "browser/character_table.h"
#include "dialogs/confirm.h"
#include "editor/menus.h"
#include "fontfile/font_bytes.h"
#include "program/sjis_literal.h"
#include "screen/glyph_ops.h"

namespace kdj {

namespace {

constexpr const char* kAskSave = u8"作成したフォントデータを保存しますがよろしいですか？"_sjis;
constexpr const char* kAskDiscard = u8"作成したフォントデータを破棄しますがよろしいですか？"_sjis;
constexpr const char* kAskClear = u8"画面をクリアしますがよろしいですか？"_sjis;
constexpr const char* kAskUndo = u8"いままでのデータを元に戻しますがよろしいですか？"_sjis;

// The editor's questions are one line, on row 288; true for yes.
bool ask(Program& p, const char* question, Answer preselected) {
  return kdj::ask(p, question, preselected, ConfirmLayout::one_line);
}

bool unchanged(const Program& p) {
  return p.edit_pattern == p.current.stored_pattern;
}

CommandResult leave(Program& p) {
  p.edit_pattern.clear();
  return CommandResult::leave;
}

CommandResult close_editor(Program& p) {
  if (unchanged(p)) return leave(p);
  if (!ask(p, kAskSave, Answer::yes)) return CommandResult::stay;
  write_back_glyph(p);
  return leave(p);
}

CommandResult quit_editor(Program& p) {
  if (unchanged(p)) return leave(p);
  if (!ask(p, kAskDiscard, Answer::no)) return CommandResult::stay;
  return leave(p);
}

CommandResult clear_pattern(Program& p) {
  if (ask(p, kAskClear, Answer::no)) p.edit_pattern = Bytes(p.font.bytes_per_glyph, '\0');
  return CommandResult::stay;
}

CommandResult undo_edits(Program& p) {
  if (unchanged(p)) return CommandResult::stay;
  if (ask(p, kAskUndo, Answer::no)) p.edit_pattern = p.current.stored_pattern;
  return CommandResult::stay;
}

CommandResult impose(Program& p) {
  p.edit_mode = EditMode::impose;
  remember_selection(p);
  browse_characters(p);
  overlay_glyph(p.edit_pattern, p.current.stored_pattern);
  swap_selection(p);
  return CommandResult::reenter;
}

CommandResult view(Program& p) {
  // The table's enlarged view overlays edit_pattern: empty shows each glyph as it is.
  Bytes aside = std::move(p.edit_pattern);
  p.edit_pattern.clear();
  p.edit_mode = EditMode::view;
  remember_selection(p);
  browse_characters(p);
  if (!p.current.stored_pattern.empty()) p.reference_pattern = p.current.stored_pattern;
  p.edit_pattern = std::move(aside);
  swap_selection(p);
  return CommandResult::reenter;
}

CommandResult save(Program& p, EditHistory& history) {
  p.edit_mode = EditMode::save;
  remember_selection(p);
  browse_characters(p);
  if (p.current.stored_pattern.empty()) {
    swap_selection(p);
    return CommandResult::reenter;
  }
  // The slot just written becomes the edited character; its history begins here, unless it is
  // the slot it was.
  write_back_glyph(p);
  p.current.stored_pattern = p.edit_pattern;
  if (p.current.current_page != p.saved.current_page || p.current.page_index != p.saved.page_index)
    start_history(history, p.edit_pattern);
  return CommandResult::reenter;
}

}  // namespace

CommandResult run_command(Program& p, EditHistory& history, const Bytes& letter) {
  if (letter.size() != 1) return CommandResult::stay;
  switch (letter[0]) {
    case 'C':
    case 'c':
      return close_editor(p);
    case 'S':
    case 's':
      return save(p, history);
    case 'I':
    case 'i':
      return impose(p);
    case 'V':
    case 'v':
      return view(p);
    case 'L':
    case 'l':
      return clear_pattern(p);
    case 'U':
    case 'u':
      return undo_edits(p);
    case 'Q':
    case 'q':
      return quit_editor(p);
    default:
      return CommandResult::stay;
  }
}

void write_back_glyph(Program& p) {
  const uint32_t glyph_bytes = static_cast<uint16_t>(p.font.bytes_per_glyph);
  const uint32_t offset = static_cast<uint32_t>(p.font.header_length + p.current.page_offset);
  const uint32_t page_bytes = p.font.page_size.at(p.current.current_page) * glyph_bytes;
  Bytes page = read_font_bytes(p, offset, page_bytes);
  // What the write goes over: the page as read, and in the slot the glyph the editor started
  // from (as the table showed it), so that another program's change to it is not lost.
  Bytes seen = page;
  const uint32_t at = static_cast<uint16_t>(p.current.page_index) * glyph_bytes;
  for (uint32_t i = 0;
       i < glyph_bytes && i < p.current.stored_pattern.size() && at + i < seen.size(); ++i)
    seen[at + i] = p.current.stored_pattern[i];
  // Only the glyph's own bytes change; a short pattern leaves the rest of its slot as read.
  for (uint32_t i = 0; i < glyph_bytes && i < p.edit_pattern.size() && at + i < page.size(); ++i)
    page[at + i] = p.edit_pattern[i];
  write_font_bytes(p, offset, page, seen);
}

}  // namespace kdj
