// Mending a faulty FONTX2 file into a sound one that keeps every glyph the file holds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fontx/font.h"
#include "fontx/reader.h"

namespace fontx {

struct Repaired {
  std::optional<Font> font;          // nullopt when the file holds no glyphs to keep
  std::vector<std::string> changes;  // one line each: what was changed, dropped or left out
  size_t blank_glyphs = 0;           // added by padding and by packing runs
  bool needed = false;               // false when the sound file would be the file itself
};

// The glyphs as `load` places them, in ascending blocks merged across the smallest gaps until
// at most 255 remain, with every change listed.
Repaired repair(const Reading& reading, const Source& source);

}  // namespace fontx
