// Mending a faulty FONTX2 file into a sound one that keeps every glyph the file holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fontx/font.h"
#include "fontx/missing_block.h"
#include "fontx/reader.h"

namespace fontx {

struct RepairOptions {
  // Where whole glyphs past the table stand, and their codes, as the user says; without
  // them the evidence decides (weigh_missing_block), compared also with `reference`.
  std::optional<Extra> extra;
  std::optional<Block> extra_codes;
  ReferenceGlyphs* reference = nullptr;
};

struct Repaired {
  std::optional<Font> font;          // nullopt when the file holds no glyphs to keep, or refused
  std::string refusal;               // why no font is made although the file holds glyphs
  std::vector<std::string> changes;  // one line each: what was changed, dropped or left out
  size_t blank_glyphs = 0;           // added by padding and by packing runs
  bool needed = false;               // false when the sound file would be the file itself
};

// The glyphs as `load` places them, in ascending blocks merged across the smallest gaps until
// at most 255 remain, with every change listed. Whole glyphs past the table are a missing
// block, restored where the options or the evidence put it; where neither decides nothing
// is made (`refusal` says why) rather than glyphs put under codes that are not theirs.
Repaired repair(const Reading& reading, const Source& source, const RepairOptions& options = {});

}  // namespace fontx
