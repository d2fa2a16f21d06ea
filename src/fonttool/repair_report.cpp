/*
 * Builds the text that reports a finished repair and returns it; the caller does the printing.
 */
#include "fonttool/repair_report.h"

#include "fontx/font.h"

namespace fonttool {

std::string repair_report(const std::string& name, const fontx::Repaired& repaired,
                          const std::string& output) {
  std::string out;
  for (const std::string& change : repaired.changes) out += name + ": " + change + "\n";
  out += name + ": wrote " + output + " (" +
         fontx::count_of(repaired.font.glyph_count(), "glyph", "glyphs");
  // Only a double-byte font gets the block count: "(190 glyphs in 2 blocks)" against "(256
  // glyphs)".
  if (repaired.font.double_byte())
    out += " in " + fontx::count_of(repaired.font.blocks.size(), "block", "blocks");
  return out + ")\n";
}

}  // namespace fonttool
