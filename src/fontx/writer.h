// Writing FONTX2 files: only sound ones, which every reader reads alike.
#pragma once

#include <optional>
#include <string>

#include "fontx/font.h"

namespace fontx {

// Why a font cannot be written as a sound file, or empty when it can: an 8-byte name, a size of
// 1..255 dots, 256 glyphs (single-byte) or 1..255 ascending, disjoint blocks (double-byte), and
// exactly the glyphs the blocks account for.
std::string unsound(const Font& font);

// The bytes of the file; nullopt (with the reason in `why`) when the font is not sound.
std::optional<std::string> encode(const Font& font, std::string* why = nullptr);

}  // namespace fontx
