// What the display libraries' FONTX2 readers take, by a glyph's size in bytes: nopnop2002's
// reader and h-nari's file reader (FsFontx) keep 128-byte glyph buffers, h-nari's ROM reader
// (RomFontx) reads glyphs of up to 255 x 255 dots, and hagl keeps a glyph's size in one byte,
// which wraps past 255 (to 0 at 64 x 64), so that every code returns another glyph.
#pragma once

#include <cstddef>
#include <string>

namespace fontx {

// Which readers take glyphs of this size and which do not, for a note.
std::string readers_of(size_t glyph_bytes);
// The readers that cannot read glyphs of this size and why; empty when every one can.
std::string readers_unable(size_t glyph_bytes);

}  // namespace fontx
