// A reader of BDF 2.1 bitmap fonts (as X11 and otf2bdf write them) that checks every count and
// number before it uses one, and names the line of the first fault it finds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fontmake/bitmap_face.h"

namespace fontmake {

// Boxes, advances and offsets beyond this are not glyphs of any FONTX2 cell.
constexpr int kMaxGlyphDots = 1024;

struct FaceReading {
  std::optional<BitmapFace> face;
  std::string error;  // "line 12: ..." or a fault of the whole file; empty with a face
};

FaceReading read_bdf(std::string_view text);

}  // namespace fontmake
