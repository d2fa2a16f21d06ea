#include "run/font_loader.h"

#include <algorithm>

#include "browser/table_navigation.h"
#include "fontx/codes.h"
#include "fontx/header.h"
#include "fontx/layout.h"
#include "startup/messages.h"

namespace kdj {

namespace {

constexpr int32_t kSingleBytePage = 128;

using Blocks = std::vector<std::pair<uint16_t, uint16_t>>;

[[noreturn]] void refuse(Program& p, int16_t message) {
  p.pc.dos.close_all();
  p.font.handle = 0;
  show_message(p, message);
  throw ProgramEnd{};
}

// Read-write where the host allows it, else read-only; a failure of the read-only open
// goes to the error trap.
uint16_t open_font(Program& p, bool& writable) {
  uint16_t handle = 0;
  const int e = p.pc.dos.open(p.font_path, pc::Access::read_write, handle);
  writable = e == 0;
  if (e == 0) return handle;
  if (e == pc::kPermissionDenied || e == pc::kPathFileAccessError)
    return p.pc.runtime.open(p.font_path, pc::Access::read);
  p.pc.runtime.raise(e);
  return 0;
}

// Ends the program when the trap resumed after a refused open: there is no font to go on with.
void check_open(Program& p) {
  if (p.font.handle != 0) return;
  p.pc.dos.close_all();
  throw ProgramEnd{};
}

// The blocks of a double-byte font: the block table's entries through DOS reads, and what they
// mean (a count byte that wrapped past 255, reversed blocks) as the FONTX2 layout decides it.
// Refuses a font whose stated table has a block ending before it starts.
fontx::Layout read_block_table(Program& p) {
  FontFile& f = p.font;
  constexpr auto kTableAt = static_cast<uint32_t>(fontx::kDoubleByteHeader);
  constexpr auto kEntry = static_cast<uint32_t>(fontx::kEntrySize);
  const int n = static_cast<uint8_t>(p.pc.runtime.read_at(f.handle, fontx::kBlockCountAt, 1)[0]);
  const Bytes table = p.pc.runtime.read_at(f.handle, kTableAt, kEntry * n);
  // Entries cut off by the end of the file name no codes: they are left out, and the
  // font is only shown.
  const int64_t stored = (static_cast<int64_t>(f.file_length) - kTableAt) / kEntry;
  const int kept = static_cast<int>(std::clamp<int64_t>(stored, 0, n));
  std::vector<fontx::Block> stated = fontx::decode_entries(table, static_cast<size_t>(kept));
  for (const fontx::Block& b : stated)
    if (b.last < b.first) refuse(p, 2);
  // A read that fails goes to the error trap, so the layout is always made.
  auto more = [&](size_t from, size_t count, std::vector<fontx::Block>& out) {
    out = fontx::decode_entries(
        p.pc.runtime.read_at(f.handle, static_cast<uint32_t>(kTableAt + kEntry * from),
                             static_cast<uint32_t>(kEntry * count)),
        count);
    return true;
  };
  return *fontx::double_byte_layout(f.file_length, static_cast<size_t>(f.bytes_per_glyph),
                                    static_cast<size_t>(n), std::move(stated), more);
}

}  // namespace

bool build_page_table(FontFile& font, const Blocks& blocks) {
  font.page_start.clear();
  font.page_size.clear();
  font.page_total = 0;
  for (const auto& [first, last] : blocks)
    if (last < first) return false;
  for (const auto& [first, last] : blocks) {
    // Counted wide: a block 0000h-FFFFh has 65536 codes.
    int32_t left = int32_t{last} - int32_t{first} + 1;
    int32_t start = first;
    const int32_t page = std::max<int32_t>(font.page_codes, 1);
    while (left > 0) {
      const int32_t n = left > page ? page : left;
      font.page_start.push_back(static_cast<uint16_t>(start));
      font.page_size.push_back(static_cast<uint16_t>(n));
      start += n;
      left -= n;
    }
  }
  font.page_total = static_cast<int32_t>(font.page_size.size());
  return true;
}

int64_t page_position(const FontFile& font, int32_t page) {
  int64_t codes = 0;
  const int32_t end = std::min<int32_t>(page, static_cast<int32_t>(font.page_size.size()));
  for (int32_t k = 0; k < end; ++k) codes += font.page_size[k];
  return codes * font.bytes_per_glyph;
}

void load_font(Program& p) {
  FontFile& f = p.font;
  bool writable = false;
  f.handle = open_font(p, writable);
  check_open(p);
  f.file_length = p.pc.runtime.length(f.handle);
  const Bytes head = p.pc.runtime.read_at(f.handle, 0, fontx::kSingleByteHeader);
  const fontx::Header h = fontx::decode_header(head);

  int64_t width = h.width;
  int64_t height = h.height;
  f.code_type = h.code_type;
  const bool headerless = !fontx::has_signature(head);
  if (headerless) {
    height = static_cast<int64_t>(fontx::headerless_height(f.file_length));
    if (height == 0) refuse(p, 2);
    f.font_name = kHeaderlessName;
    width = fontx::kHeaderlessWidth;
    f.code_type = 0;
  } else {
    f.font_name = h.name;
  }
  if (width > max_glyph_side(p) || height > max_glyph_side(p)) refuse(p, 3);
  f.glyph_width = static_cast<int16_t>(width);
  f.glyph_height = static_cast<int16_t>(height);
  f.bytes_per_glyph = static_cast<int16_t>((f.glyph_width + 7) / 8 * f.glyph_height);
  // A page is what the character table shows at once: 192 codes up to 24 dots, fewer above.
  f.page_codes = table_layout(f.glyph_width, f.glyph_height).capacity();

  fontx::Layout layout;
  f.coding = Coding::shift_jis;
  if (f.code_type == 0) {
    // Codes 0 to 255 in pages of 128, or of what the table shows when that is less.
    const int32_t page = std::min<int32_t>(kSingleBytePage, f.page_codes);
    f.page_start.clear();
    f.page_size.clear();
    for (int32_t code = 0; code < 256; code += page) {
      f.page_start.push_back(static_cast<uint16_t>(code));
      f.page_size.push_back(static_cast<uint16_t>(std::min(page, 256 - code)));
    }
    f.page_total = static_cast<int32_t>(f.page_size.size());
    f.header_length = headerless ? 0 : static_cast<int32_t>(fontx::kSingleByteHeader);
    layout = fontx::single_byte_layout(f.file_length, static_cast<size_t>(f.bytes_per_glyph),
                                       static_cast<uint64_t>(f.header_length));
  } else {
    layout = read_block_table(p);
    Blocks held;
    std::vector<fontx::Block> codes;
    for (const fontx::Block& e : layout.entries)
      if (std::optional<fontx::Block> b = layout.held(e)) {
        held.emplace_back(b->first, b->last);
        codes.push_back(*b);
      }
    build_page_table(f, held);
    f.coding = p.coding_option.value_or(fontx::is_unicode_coded(codes) ? Coding::unicode
                                                                       : Coding::shift_jis);
    f.header_length = static_cast<int32_t>(layout.glyphs_at);
    if (layout.wrapped && writable) {
      // The count byte cannot say how many blocks there are, so the file is never written:
      // it is held open for reading only, as a read-only file is.
      p.pc.runtime.close(f.handle);
      f.handle = p.pc.runtime.open(p.font_path, pc::Access::read);
      check_open(p);
    }
  }
  // A short file, an empty glyph or a wrapped count is shown but never edited or renamed.
  if (!layout.writable()) f.read_only = true;
}

}  // namespace kdj
