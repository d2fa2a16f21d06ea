// Reading back the PNG sheets that kdj-font export writes: the layout the sheet carries as
// text ("kdj-font layout"), its cells at any whole scale, dark or light dots.
#pragma once

#include <string_view>

#include "fontmake/bdf_reader.h"
#include "fontx/reader.h"

namespace fontmake {

// A face of full-cell glyphs: every cell of a single-byte or Shift-JIS sheet (or the codes of
// the blocks the layout lists), the lit cells of a Unicode sheet. The layout text may also
// give the font's blocks ("blocks 8140-817E ...") and its name ("name" and the 8 bytes in
// hexadecimal), which make the font read back the very file the sheet was made from.
// The file is read as it is decoded, row by row: sheets up to fontx::kMaxSheetPixels are
// read in little memory, and a chunk's length is checked against the file before anything
// is allocated for it.
FaceReading read_sheet(const fontx::Source& file);
FaceReading read_sheet(std::string_view png);

}  // namespace fontmake
