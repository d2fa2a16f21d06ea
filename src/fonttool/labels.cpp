/*
 * Wraps the 8 x 16 single-byte face of the glyph library as a label font whose glyph function
 * returns 16 bytes, one a row.
 */
#include "fonttool/labels.h"

#include "glyphs/fonts.h"

namespace fonttool {

SystemLabels::SystemLabels(const std::string& font_list)
    : fonts_(std::make_unique<glyphs::Fonts>(font_list, "kdj-font")) {
  glyphs::Face* face = fonts_->face(glyphs::GlyphKind::single_byte, 8, 16);
  if (!face) return;
  font_.width = 8;
  font_.height = 16;
  // Captures a plain pointer got from fonts_, which therefore stays a member beside font_.
  font_.glyph = [face](char c) {
    std::string pattern(16, '\0');
    face->read(static_cast<uint8_t>(c), reinterpret_cast<uint8_t*>(pattern.data()));
    return pattern;
  };
  ready_ = true;
}

// Defined here because unique_ptr needs the complete Fonts type to delete it.
SystemLabels::~SystemLabels() = default;

}  // namespace fonttool
