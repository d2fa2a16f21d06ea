// The line a front-end adds on standard error after the program's own start-up texts: in the
// form of Unix tools, the font's name as the host names it and the reason.
#pragma once

#include <string>
#include <string_view>

#include "pc/pc.h"

namespace host {

// The font the program was given: the first word of its command line (as the program takes
// it), as the host names the file; empty when there is none.
std::string font_argument(const pc::HostNames& names, const pc::Bytes& command_line);

// The glyph size a font file's header gives (8 x its length / 256 for a file without one);
// false when it cannot be read.
bool font_glyph_size(const std::string& file, int& width, int& height);

// For a run that ended at start-up on a numbered message, or on a refused open of the font:
// "FRONT-END: FILE: REASON\n" ("No such file or directory", "not a FONTX2 file", "Permission
// denied", "a 32 x 32 font: open it with /BIG"...), or after the usage text the way to
// --help. Empty for any other ending.
std::string startup_report(std::string_view front_end, const pc::HostNames& names,
                           const pc::Bytes& command_line, const pc::Ending& ending);

}  // namespace host
