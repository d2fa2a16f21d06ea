// The FONTX2 loader and the position rule shared by every reader and writer of glyphs.
#pragma once

#include "program/program.h"

namespace kdj {

// Opens font_path and fills p.font, or prints message 2 or 3 and ends the program.
void load_font(Program& p);
// Builds the page table of a double-byte font from its block table (pairs of first and last
// codes), in pages of at most font.page_codes. Returns false when a block's last code is below
// its first.
bool build_page_table(FontFile& font, const std::vector<std::pair<uint16_t, uint16_t>>& blocks);
// Byte offset of page `page` from the start of the glyph data.
int64_t page_position(const FontFile& font, int32_t page);

}  // namespace kdj
