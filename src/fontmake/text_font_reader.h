// Readers of fonts kept as text: monobit's yaff and GNU Unifont's hex, as kdj-font export
// writes them and as other tools (monobit among them) do. A fault's message starts
// "line 12: ".
#pragma once

#include <string_view>

#include "fontmake/placement.h"

namespace fontmake {

// A text font is read whole: files up to this length.
constexpr size_t kMaxTextFont = size_t{256} << 20;

// yaff: glyphs of '.' and '@' rows under their labels. A font whose labels give codes (0x8140,
// 0x41, 65) is coded as a FONTX2 file is: single-byte when every code is below 100h and none is
// written with four digits, else double-byte, Shift-JIS or Unicode as the encoding property
// says (else as the codes' runs say, as FONTX2 files are read); it keeps that coding. A font
// whose glyphs have only characters (u+3042, 'あ') is a Unicode font, coded as a BDF font of
// ISO10646 is. Its name is fontx.name-bytes (the 8 bytes), else the name property; the cell is
// cell-size (or the glyphs' rows), and bearings and shift-up place each glyph.
FaceReading read_yaff(std::string_view text);

// Unifont hex: "XXXX:" and 32 (8 x 16) or 64 (16 x 16) hex digits a line. Codes below 100h
// that are all 8 dots wide make a single-byte font; others a double-byte one, Shift-JIS or
// Unicode as its codes' runs say, as FONTX2 files are read.
FaceReading read_hex(std::string_view text);

}  // namespace fontmake
