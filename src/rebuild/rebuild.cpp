#include "rebuild/rebuild.h"

#include <algorithm>
#include <string>

#include "codes/ascii.h"
#include "fontfile/font_bytes.h"
#include "fontx/font.h"
#include "fontx/header.h"
#include "paths/dos_path.h"
#include "program/sjis_literal.h"
#include "screen/font_driver_interface.h"
#include "screen/glyph_ops.h"
#include "screen/graphics.h"
#include "screen/keyboard.h"
#include "screen/text_output.h"

namespace kdj {

namespace {

using Blocks = std::vector<std::pair<uint16_t, uint16_t>>;

using fontx::kMaxBlocks;

// Ends the program when the trap resumed after a refused operation.
void check_write(Program& p) {
  if (p.last_error != 0) end_after_refused_write(p);
}

// The panel's box and its first line, with the rule under it.
void draw_panel(Program& p, const Bytes& title) {
  fill_box(p, 14, 40, 45, 76, 0);
  draw_frame(p, 15, 160, 45, 304);
  draw_text(p, title, 18, 176, 0);
  draw_text(p, Bytes(30, '\x06'), 15, 200, 0);
}

void show_progress(Program& p, const Bytes& old_name, const Bytes& new_name) {
  draw_panel(p, u8"フォントの再構築中です"_sjis);
  draw_text(p, "[" + old_name + u8"] から"_sjis, 17, 224, 0);
  draw_text(p, "[" + new_name + u8"] を作成中です"_sjis, 17, 240, 0);
  draw_text(p, u8"しばらくお待ちください."_sjis, 18, 272, 0);
}

// The block count does not fit the file's count byte: nothing is written, and the notice
// stays until a key is pressed.
void show_too_many_blocks(Program& p) {
  draw_panel(p, u8"フォントを再構築できません"_sjis);
  draw_text(p, u8"コード区間が255を超えます."_sjis, 17, 224, 0);
  draw_text(p, u8"マークを減らしてください."_sjis, 17, 240, 0);
  draw_text(p, u8"何かキーを押してください."_sjis, 18, 272, 0);
  flush_keyboard(p);
  poll_key(p);
  flush_keyboard(p);
}

// A rebuild's notice after the file is written, until a key: its two lines under the panel's
// title.
void show_rebuilt_notice(Program& p, const Bytes& first, const Bytes& second) {
  draw_panel(p, u8"フォントを再構築しました"_sjis);
  draw_text(p, first, 17, 224, 0);
  draw_text(p, second, 17, 240, 0);
  draw_text(p, u8"何かキーを押してください."_sjis, 18, 272, 0);
  flush_keyboard(p);
  poll_key(p);
  flush_keyboard(p);
}

// The runs of a Unicode-coded font did not fit 255 blocks and were merged across their
// smallest gaps: the notice tells how many blank glyphs that cost.
void show_blank_glyphs(Program& p, size_t blanks) {
  show_rebuilt_notice(p, u8"コード区間を255にまとめ,"_sjis,
                      u8"空白 "_sjis + std::to_string(blanks) + u8" 文字を加えました."_sjis);
}

// Codes the rebuild added to a Unicode-coded font for which no driver font has a glyph: the
// notice tells how many stayed blank.
void show_stayed_blank(Program& p, size_t blanks) {
  show_rebuilt_notice(p, u8"追加したコードのうち"_sjis,
                      u8"字形のない "_sjis + std::to_string(blanks) + u8" 文字は空白."_sjis);
}

// Runs merged into at most 255 blocks as kdj-font packs them; `blanks`: the codes merging adds.
Blocks packed_blocks(const Blocks& runs, size_t& blanks) {
  std::vector<fontx::Block> in;
  in.reserve(runs.size());
  for (const auto& [first, last] : runs) in.push_back({first, last});
  const fontx::Packing packing = fontx::pack_runs(in, kMaxBlocks);
  blanks = packing.blank_glyphs;
  Blocks out;
  for (const fontx::Block& block : packing.blocks) out.emplace_back(block.first, block.last);
  return out;
}

// For every code the old file holds, the index of its glyph in the file's glyph data, taken
// from the first page (in file order) that holds it; -1 for codes it lacks. Blocks may come
// in any order, repeat or overlap.
std::vector<int64_t> old_glyph_index(const FontFile& f) {
  std::vector<int64_t> index(0x10000, -1);
  int64_t base = 0;
  const int32_t pages = std::min<int32_t>(
      f.page_total, static_cast<int32_t>(std::min(f.page_start.size(), f.page_size.size())));
  for (int32_t k = 0; k < pages; ++k) {
    const uint32_t start = f.page_start[k];
    for (uint32_t j = 0; j < f.page_size[k] && start + j <= 0xFFFF; ++j)
      if (index[start + j] < 0) index[start + j] = base + j;
    base += f.page_size[k];
  }
  return index;
}

// Writes the new file; the codes it added to a Unicode-coded font that stayed blank, no driver
// font having them.
size_t write_new_font(Program& p, const Blocks& blocks, const Bytes& path) {
  const FontFile& f = p.font;
  const int64_t b = f.bytes_per_glyph;

  p.last_error = 0;
  const uint16_t created = p.pc.runtime.create(path);
  check_write(p);
  p.pc.runtime.close(created);
  check_write(p);
  const uint16_t out = p.pc.runtime.open(path, pc::Access::read_write);
  check_write(p);

  Bytes header = read_font_bytes(p, 0, fontx::kSingleByteHeader);
  header.resize(fontx::kSingleByteHeader, '\0');
  std::vector<fontx::Block> table;
  for (const auto& [first, last] : blocks) table.push_back({first, last});
  header += fontx::encode_block_table(table);
  p.pc.runtime.write(out, header);
  check_write(p);

  const std::vector<int64_t> index = old_glyph_index(f);
  const bool unicode = unicode_coded(f);
  size_t stayed_blank = 0;
  for (const auto& [first, last] : blocks) {
    for (uint32_t code = first; code <= last; ++code) {
      Bytes glyph;
      if (unicode && !code_marked(p.browser, code)) {
        glyph.assign(static_cast<size_t>(b), '\0');  // a gap that packing merged in
      } else if (index[code] >= 0) {
        glyph = read_font_bytes(p, static_cast<uint32_t>(f.header_length + index[code] * b),
                                static_cast<uint32_t>(b));
        glyph.resize(static_cast<size_t>(b), '\0');
      } else {
        glyph.assign(static_cast<size_t>(b), '\0');
        const int16_t drawn = read_driver_glyph(p, glyph, static_cast<uint16_t>(code),
                                                f.glyph_width, f.glyph_height, f.coding);
        stayed_blank += unicode && drawn != 0;
      }
      if (glyph.empty()) continue;
      p.pc.runtime.write(out, glyph);
      check_write(p);
    }
  }
  p.pc.runtime.close(out);
  check_write(p);
  return stayed_blank;
}

struct NewName {
  Bytes base;
  Bytes extension;
};

NewName new_name(const Bytes& path) {
  const size_t from = static_cast<size_t>(paths::file_name_offset(path)) - 1;
  const size_t dot = path.find('.', from);
  if (dot == Bytes::npos) return {path, ".NEW"};
  return {path.substr(0, dot), codes::upper(path.substr(dot, 4)) == ".NEW" ? ".NW1" : ".NEW"};
}

}  // namespace

Bytes rebuilt_file_name(const Bytes& path) {
  const NewName n = new_name(path);
  return n.base + n.extension;
}

Blocks derive_blocks(const std::vector<uint16_t>& bitmap) {
  Blocks blocks;
  bool inside = false;
  uint16_t start = 0;
  for (uint32_t w = 0; w < 4096; ++w) {
    const uint16_t word = w < bitmap.size() ? bitmap[w] : 0;
    if ((!inside && word == 0) || (inside && word == 0xFFFF)) continue;
    for (uint32_t bit = 0; bit < 16; ++bit) {
      const bool set = (word >> bit & 1) != 0;
      if (set == inside) continue;
      const uint32_t code = w * 16 + bit;
      if (set) {
        start = static_cast<uint16_t>(code);
      } else {
        blocks.emplace_back(start, static_cast<uint16_t>(code - 1));
      }
      inside = set;
    }
  }
  if (inside) blocks.emplace_back(start, 0xFFFF);
  return blocks;
}

void rebuild_font(Program& p, const Bytes& closing_key) {
  BrowserState& b = p.browser;
  if (!b.bitmap_changed) return;
  const int16_t flags = read_shift_flags(p);
  if (closing_key == "\r" && (flags & 3) != 0) {
    Blocks blocks = derive_blocks(b.code_bitmap);
    size_t blanks = 0;
    if (unicode_coded(p.font)) {
      blocks = packed_blocks(blocks, blanks);
    } else if (blocks.size() > kMaxBlocks) {
      show_too_many_blocks(p);
      return;  // the marks stay, to be corrected
    }
    const size_t from = static_cast<size_t>(paths::file_name_offset(p.font_path)) - 1;
    const NewName n = new_name(p.font_path);
    const Bytes new_path = n.base + n.extension;
    show_progress(p, p.font_path.substr(std::min(from, p.font_path.size())),
                  n.base.substr(std::min(from, n.base.size())) + n.extension);
    const size_t stayed_blank = write_new_font(p, blocks, new_path);
    if (blanks > 0) show_blank_glyphs(p, blanks);
    if (stayed_blank > 0) show_stayed_blank(p, stayed_blank);
    b.bitmap_built = false;
    b.bitmap_changed = false;
    return;
  }
  if (closing_key == "\r") return;
  b.bitmap_built = false;
  b.bitmap_changed = false;
}

}  // namespace kdj
