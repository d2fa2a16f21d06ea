// The check report of one file as `kdj-font check` prints it, and the words it is made of,
// apart from the command: the web page shows the same report.
#pragma once

#include <iosfwd>
#include <string>

#include "fontx/missing_block.h"
#include "fontx/reader.h"

namespace fonttool {

// A file read for its report: the faults of its header and table, and the notes of what its
// glyphs show (dots past the width; where the evidence puts glyphs no table entry names,
// compared also with `reference` when there is one).
fontx::Reading checked(const fontx::Source& source, fontx::ReferenceGlyphs* reference);

// Printable ASCII as it is, other bytes as \xNN.
std::string shown(const std::string& bytes);
// The faults counted: "sound", "1 error, 2 warnings".
std::string tally(const fontx::Reading& r);
// "single-byte", "double-byte, Shift-JIS", ...
std::string code_space(const fontx::Reading& r);
// The name in quotes with its padding, or "blank".
std::string name_text(const fontx::Reading& r);
// The report: the file's name, the header's fields, the faults and the result.
void text_report(const std::string& path, const fontx::Reading& r, std::ostream& out);

}  // namespace fonttool
