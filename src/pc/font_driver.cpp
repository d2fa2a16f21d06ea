// Placeholder until the FreeType-backed driver lands: offers no fonts.
#include "pc/font_driver.h"

namespace pc {

struct FontDriver::Impl {};

FontDriver::FontDriver(std::string) : impl_(std::make_unique<Impl>()) {}
FontDriver::~FontDriver() = default;

FontReader* FontDriver::query(GlyphKind, uint8_t, uint8_t, uint16_t& status) {
  status = 0x8600;
  return nullptr;
}

}  // namespace pc
