// Faces from the other formats a font may come in: FONTX2 fonts, and headerless raw files as
// DOS/V system fonts were stored. (PCF is the glyph library's: glyphs/bitmap_font.h.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fontmake/bdf_reader.h"
#include "fontx/font.h"

namespace fontmake {

// The glyphs of a FONTX2 font, each a full cell on the baseline at the cell's foot.
BitmapFace fontx_face(const fontx::Font& font, bool unicode_codes);

// A headerless file of width x height glyphs: 256 single-byte glyphs, or the 8836 of a full
// Shift-JIS grid (lead bytes 81h..9Fh and E0h..EFh) in code order.
FaceReading read_raw(std::string_view bytes, int width, int height);
// Why a file of `length` bytes is no headerless file of width x height glyphs.
std::string raw_length_message(uint64_t length, int width, int height);

}  // namespace fontmake
