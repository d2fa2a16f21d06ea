// Mending a faulty FONTX2 file into a sound one that keeps every glyph the file holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fontx/font.h"
#include "fontx/missing_block.h"
#include "fontx/reader.h"
#include "result/result.h"

namespace fontx {

struct RepairOptions {
  // Where whole glyphs past the table stand, and their codes, as the user says; what they do
  // not say the evidence decides (weigh_missing_block), compared also with `reference`.
  std::optional<Extra> extra;
  std::optional<Block> extra_codes;
  // An option that goes against strong or decisive evidence is taken only with this.
  bool against_evidence = false;
  ReferenceGlyphs* reference = nullptr;
};

struct Repaired {
  Font font;
  std::vector<std::string> changes;  // one line each: what was changed, dropped or left out
  size_t blank_glyphs = 0;           // added by padding and by packing runs
  bool needed = false;               // false when the sound file would be the file itself
  bool against_evidence = false;     // the missing block stands as options put it against it
};

// Why no sound font is made. The message says why: the file's first error where it holds no
// glyph to keep.
enum class RepairError : uint8_t {
  no_glyphs,          // the file holds no glyph to keep
  undecided,          // the evidence does not decide where the glyphs past the table stand
  no_placement,       // no codes of the missing block fit its glyphs there, or the evidence
                      // does not decide which
  against_evidence,   // an option goes against strong evidence, and against_evidence is false
  extra_not_missing,  // --extra or --extra-codes, and no whole glyphs past the table
};

// The glyphs as `load` places them, in ascending blocks merged across the smallest gaps until
// at most 255 remain, with every change listed. Whole glyphs past the table are a missing
// block, restored where the options or the evidence put it; where neither decides nothing
// is made rather than glyphs put under codes that are not theirs.
result::Result<Repaired, RepairError> repair(const Reading& reading, const Source& source,
                                             const RepairOptions& options = {});

}  // namespace fontx
