#include "fonttool/labels.h"

#include "pc/font_driver.h"

namespace fonttool {

SystemLabels::SystemLabels(const std::string& font_list)
    : driver_(std::make_unique<pc::FontDriver>(font_list, "kdj-font")) {
  uint16_t status = 0;
  pc::FontReader* reader = driver_->query(pc::GlyphKind::single_byte, 8, 16, status);
  if (!reader) return;
  font_.width = 8;
  font_.height = 16;
  font_.glyph = [reader](char c) {
    std::string pattern(16, '\0');
    reader->read(static_cast<uint8_t>(c), reinterpret_cast<uint8_t*>(pattern.data()));
    return pattern;
  };
  ready_ = true;
}

SystemLabels::~SystemLabels() = default;

}  // namespace fonttool
