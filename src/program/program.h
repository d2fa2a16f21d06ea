// The program's shared state: one object per run, holding what every subsystem reads and
// writes, so that many programs can run side by side on their own emulated PCs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fontx/reader.h"
#include "pc/pc.h"

namespace kdj {

using pc::Bytes;

// Unwinds to the program's entry, which closes the files and returns exit code 0.
struct ProgramEnd {};

// The name a headerless font is shown and known by.
inline constexpr char kHeaderlessName[] = "[ MyFont ]";

// Why the character table is open: to pick a character (select), or lent to the dot editor
// for its Save, Impose or View command (the program's mode words "save", "imp", "view").
enum class EditMode : uint8_t { select, save, impose, view };

// What dot_at_cursor does to the dot under the cursor cell; test changes nothing.
enum class DotAction : int16_t { set = 0, clear = 1, toggle = 2, test = 3 };

// The largest glyph side the editor opens: 24 dots, or 64 with the /BIG option. The glyph
// operations' scratch holds what the largest glyph needs: 24 working rows of 48 dots, or 64 of
// 64 dots (8 x 64 bytes, also a whole 64 x 64 pattern).
inline constexpr int16_t kGlyphSide = fontx::kEditorMaxSize;
inline constexpr int16_t kBigGlyphSide = fontx::kEditorBigMaxSize;
inline constexpr size_t kGlyphScratch = 144;
inline constexpr size_t kBigGlyphScratch = 512;

// Which screen's own loop is reading the keyboard: the character table's, the dot editor's, or
// another (a question, a menu, a field). A front-end that turns a click on the screen into
// that screen's input reads it; the program never does.
enum class Reading : uint8_t { other, table, dot_editor };

// A yes/no answer of the confirmation dialog.
enum class Answer : int16_t { yes = 0, no = 1 };

// What a double-byte file's codes are: Shift-JIS codes, or Unicode code points (of the Basic
// Multilingual Plane) as many converters of today write them. Single-byte files are Shift-JIS.
enum class Coding : uint8_t { shift_jis, unicode };

// The open font file: its loaded header and page table.
struct FontFile {
  uint16_t handle = 0;  // 0: not open
  // Shown but never written: a read-only, hidden or system file, or a layout the editor
  // cannot write back.
  bool read_only = false;
  Bytes font_name;  // 8 header bytes, or kHeaderlessName for a headerless file
  int16_t glyph_width = 0;
  int16_t glyph_height = 0;
  int16_t code_type = 0;
  Coding coding = Coding::shift_jis;
  int32_t header_length = 0;  // wider than 16 bits: a wrapped count byte may hide 65535 blocks
  int16_t bytes_per_glyph = 0;
  // Pages: runs of at most page_codes consecutive codes of one block, in file order: 192, or
  // for a glyph over 24 dots what the character table shows of it. The table grows as
  // needed, so page numbers and the total are wider than 16 bits.
  int16_t page_codes = 192;
  int32_t page_total = 0;
  std::vector<uint16_t> page_start;
  std::vector<uint16_t> page_size;
  uint32_t file_length = 0;  // length at load time; writers never go beyond it
};

// The current character (and a second copy while the character table is lent out).
struct Selection {
  uint16_t jis = 0;
  uint16_t sjis = 0;
  int32_t current_page = 0;
  int16_t page_index = 0;
  int64_t page_offset = 0;  // bytes from the start of the glyph data to the page
  Bytes stored_pattern;
};

// Screen library state (text output, graphics, glyph operations, line input).
struct ScreenState {
  pc::FontReader* single_byte_reader = nullptr;  // nullptr: not obtained
  pc::FontReader* double_byte_reader = nullptr;
  pc::FontReader* rebuild_reader = nullptr;
  uint8_t mouse_present = 0;
  uint8_t highlight_index = 0;
  uint8_t display_mode_byte = 0;
  std::vector<uint8_t> glyph_buffer = std::vector<uint8_t>(kGlyphScratch, 0);
  Bytes status_text;
  uint8_t shift_state = 0;
  uint8_t cursor_dx = 0;  // cursor cell: distance from the right edge
  uint8_t cursor_dy = 0;  // and from the bottom edge
  uint8_t insert_mode = 0;
  uint8_t field_cursor = 0;
};

// Display set-up: the input method's entry and saved mode.
struct DisplayState {
  uint8_t entry_mode = 0;
  uint32_t ime_entry = 0;  // 0: not held
  std::array<uint8_t, 13> ime_block{};
  uint8_t saved_ime_mode = 0;
};

// Dot editor state.
struct EditorState {
  int16_t cursor_column = 1;
  int16_t cursor_row = 1;
  DotAction pen_mode = DotAction::test;
  bool pen_down = false;
  int16_t mouse_x = 0;
  int16_t mouse_y = 0;
  int16_t menu_pick = 0;
  int16_t menu_state = 0;  // 0 = F1 menu, 1 = F2 menu
};

// Character table and code map state.
struct BrowserState {
  Bytes page_buffer;
  std::vector<uint16_t> code_bitmap = std::vector<uint16_t>(2, 0);
  bool bitmap_built = false;
  bool bitmap_changed = false;
};

struct Program {
  explicit Program(pc::Pc& machine) : pc(machine) {}

  pc::Pc& pc;

  // Start-up.
  Bytes font_path;
  Bytes option_text;
  bool big_glyphs = false;                  // the /BIG option: fonts of up to 64 x 64 dots
  std::optional<Coding> coding_option;      // /UNI or /SJIS: a double-byte file's coding
  std::array<Bytes, 16> menu_labels;        // 1 .. 15
  std::array<Bytes, 16> menu_descriptions;  // 1 .. 15
  int16_t table_row_height = 24;
  // The error trap's last code, 0 for none: the trap runs as the emulated runtime's handler,
  // inside a write, so it is shared by the trap and the writers that resume after it (to end
  // the program after a refused write, and to beep and report only once per write).
  int16_t last_error = 0;
  EditMode edit_mode = EditMode::select;
  Reading reading = Reading::other;

  FontFile font;
  Selection current;  // current_selection
  Selection saved;    // saved_selection
  Bytes edit_pattern;
  Bytes reference_pattern;

  ScreenState screen;
  DisplayState display;
  EditorState editor;
  BrowserState browser;
};

// Whether the code map marks a code (the bitmap holds 16 codes a word, low bit first).
inline bool code_marked(const BrowserState& b, uint32_t code) {
  const size_t w = code >> 4;
  return w < b.code_bitmap.size() && (b.code_bitmap[w] >> (code & 15) & 1) != 0;
}

inline bool unicode_coded(const FontFile& f) {
  return f.coding == Coding::unicode;
}

inline int16_t max_glyph_side(const Program& p) {
  return p.big_glyphs ? kBigGlyphSide : kGlyphSide;
}

}  // namespace kdj
