// The check report of one file as `kdj-font check` prints it, and the words it is made of,
// apart from the command: the web page shows the same report.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "fontx/charset.h"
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
// A single-byte font's charset as choose_charset tells it (`path` the file's name); nullopt
// for a double-byte file or one without glyphs.
std::optional<fontx::CharsetChoice> charset_choice(const fontx::Reading& r,
                                                   const fontx::Source& source,
                                                   const std::string& path,
                                                   std::optional<codes::Charset> given);
// The report: the file's name, the header's fields (a single-byte font's charset, when
// given), the faults and the result.
void text_report(const std::string& path, const fontx::Reading& r, std::ostream& out,
                 const fontx::CharsetChoice* charset = nullptr);

}  // namespace fonttool
