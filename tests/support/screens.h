// What the screen should show, known apart from the program's own drawing: texts as the fonts
// of tests/fixtures draw them, and reference screens checked in under tests/screens/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "support/screen.h"

namespace kdjtest {

// The font driver's fonts (KDJ_FONTS) for every test that looks at texts on the screen: the
// 8 x 16 and 16 x 16 fonts of tests/fixtures, so that a screen does not depend on the fonts
// the machine has installed.
const std::string& screen_fonts();
// "KDJ_FONTS=" and that list, for run_replay's environment.
std::string screen_fonts_variable();
// An emulated PC's configuration with those fonts.
pc::PcConfig screen_config();

// The cells of a Shift-JIS text drawn with those fonts on a 4-aligned row: 16 pixel rows of
// one byte column per byte of the text, each character's glyph as its font file holds it,
// complemented when reversed. A lead byte ends a double-byte character when a trail byte
// follows it. A character the fonts lack fails the calling test.
std::vector<uint8_t> text_cells(const std::string& sjis, bool reverse);

// Whether the screen shows the text at (byte column, pixel row) in those fonts, with the
// attribute (nonzero: reversed). A text that draws no dot at all proves nothing and does not
// count as shown.
bool shows_text(Memory screen, const std::string& sjis, int column, int row, int attribute);

// The 640 x 400 pixels (1 lit) of a video memory in the four-bank layout, as the graphics
// modes show it.
std::vector<uint8_t> screen_pixels(Memory memory);

// Empty when the screen (640 x 400 pixels, nonzero lit) is the reference screen NAME
// (tests/screens/NAME.png); otherwise where it differs. The screen is then written to the
// build folder's screens/NAME.png to be looked at. With KDJ_UPDATE_SCREENS set the reference
// is written instead: look at every image so written before committing it.
std::string screen_mismatch(const std::vector<uint8_t>& pixels, const std::string& name);

}  // namespace kdjtest
