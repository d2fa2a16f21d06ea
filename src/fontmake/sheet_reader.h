// Reading back the PNG sheets that kdj-font export writes: the layout the sheet carries as
// text ("kdj-font layout"), its cells at any whole scale, dark or light dots.
#pragma once

#include <string_view>

#include "fontmake/bdf_reader.h"

namespace fontmake {

// Sheets larger than this many pixels are refused before they are decoded.
constexpr long long kMaxSheetPixels = 1LL << 26;

// A face of full-cell glyphs: every cell of a single-byte or Shift-JIS sheet (or the codes of
// the blocks the layout lists), the lit cells of a Unicode sheet. The layout text may also
// give the font's blocks ("blocks 8140-817E ...") and its name ("name" and the 8 bytes in
// hexadecimal), which make the font read back the very file the sheet was made from.
FaceReading read_sheet(std::string_view png);

}  // namespace fontmake
