// FreeType faces as glyph sources: bitmap fonts (PCF, BDF) at their one cell size, by their
// charset, and scalable fonts rendered monochrome at any size.
#pragma once

#include <memory>
#include <string>

#include "codes/unicode.h"
#include "glyphs/source.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace glyphs {

// A font FreeType can open; nullptr when it cannot or the font has no usable encoding.
// `decoder` (CP932) reads a Unicode font by Shift-JIS code.
std::unique_ptr<GlyphSource> open_freetype(FT_Library library, const std::string& path,
                                           int face_index, codes::UnicodeCodes& decoder);

}  // namespace glyphs
