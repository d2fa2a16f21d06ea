// Code labels for PNG sheets, drawn with the glyph library's 8 x 16 glyphs.
#pragma once

#include <memory>
#include <string>

#include "fontx/png_sheet.h"

namespace glyphs {
class Fonts;
}

namespace fonttool {

class SystemLabels {
 public:
  // font_list: as KDJ_FONTS; empty for the installed fonts.
  explicit SystemLabels(const std::string& font_list);
  ~SystemLabels();
  SystemLabels(const SystemLabels&) = delete;
  SystemLabels& operator=(const SystemLabels&) = delete;
  // nullptr when no font offers 8 x 16 single-byte glyphs.
  const fontx::LabelFont* font() const { return ready_ ? &font_ : nullptr; }

 private:
  std::unique_ptr<glyphs::Fonts> fonts_;
  fontx::LabelFont font_;
  bool ready_ = false;
};

}  // namespace fonttool
