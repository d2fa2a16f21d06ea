// A reader of BDF 2.1 bitmap fonts (as X11 and otf2bdf write them) that checks every count and
// number before it uses one, and names the line of the first fault it finds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontmake/placement.h"
#include "fontx/reader.h"

namespace fontmake {

using glyphs::kMaxGlyphDots;
// A BDF file is read a line at a time: its lines may be this long, and its glyphs together
// this many bytes (as FONTX2 rows); the file itself may be any length.
constexpr size_t kMaxBdfLine = size_t{1} << 16;
constexpr size_t kMaxBdfGlyphBytes = size_t{256} << 20;

// BDF 2.1, and the gray levels of BDF 2.3 (SIZE's fourth number, bits a dot): a dot is set
// at half intensity or more. A fault's message starts "line 12: " where it has a line.
FaceReading read_bdf(const fontx::Source& file);
FaceReading read_bdf(std::string_view text);

}  // namespace fontmake
