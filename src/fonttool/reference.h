// The glyph library's glyphs (the font driver's) as the reference a missing block's placement is
// weighed against: the fonts of KDJ_FONTS, else the installed ones, at the font's own size where
// one has it, else at a common size.
#pragma once

#include <memory>
#include <string>

#include "codes/unicode.h"
#include "fontx/missing_block.h"

namespace glyphs {
class Face;
class Fonts;
}  // namespace glyphs

namespace fonttool {

class DriverReference final : public fontx::ReferenceGlyphs {
 public:
  // font_list: as KDJ_FONTS; empty for the installed fonts. width, height: the font's cell.
  DriverReference(const std::string& font_list, int width, int height);
  ~DriverReference() override;
  DriverReference(const DriverReference&) = delete;
  DriverReference& operator=(const DriverReference&) = delete;

  bool glyph(uint32_t point, std::string& pattern, int& width, int& height) override;
  std::string name() const override;

 private:
  struct Face {
    glyphs::Face* face = nullptr;
    std::string path;
  };
  Face find(bool double_byte, int width, int height);

  std::unique_ptr<glyphs::Fonts> fonts_;
  codes::UnicodeCodes codes_;
  Face single_, double_;
};

}  // namespace fonttool
