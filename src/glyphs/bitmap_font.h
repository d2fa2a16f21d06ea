// Font files FreeType reads, as bitmap faces: PCF (.pcf, .pcf.gz) and any bitmap font with
// its BDF properties, for making FONTX2 fonts of them; and whether a file is a scalable font.
#pragma once

#include <cstdint>
#include <string>

#include "glyphs/bitmap_face.h"
#include "result/result.h"

namespace glyphs {

enum class FontError : uint8_t {
  unreadable,       // FreeType cannot open it: no font it knows, or a damaged one
  not_bitmap,       // a scalable font, or one without a bitmap size
  bad_cell,         // its line is no FONTX2 cell height (1 to 255 dots)
  glyph_too_large,  // a glyph larger than any FONTX2 cell
};

using FontReading = result::Result<BitmapFace, FontError>;

// Whether FreeType opens the file as a scalable font (TrueType, OpenType, Type 1).
bool is_scalable_font(const std::string& path);

// A bitmap font with its charset, family, ascent and descent (from its properties, else
// FreeType's metrics) and its glyphs, each in its own box.
FontReading read_bitmap_font(const std::string& path);

}  // namespace glyphs
