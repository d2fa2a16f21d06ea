#include "pc/font_driver.h"

namespace pc {

namespace {

// A face of the glyph library behind the driver's read routine.
class FaceReader final : public FontReader {
 public:
  explicit FaceReader(glyphs::Face& face) : face_(face) {}
  uint16_t read(uint16_t code, uint8_t* destination) override {
    return face_.read(code, destination) ? 0 : kFontNoGlyph;
  }
  uint8_t width() const override { return face_.width(); }
  uint8_t height() const override { return face_.height(); }

 private:
  glyphs::Face& face_;
};

}  // namespace

FontDriver::FontDriver(std::string font_list, std::string program)
    : fonts_(std::move(font_list), std::move(program)) {}
FontDriver::FontDriver(std::vector<std::string> font_files, std::string program)
    : fonts_(std::move(font_files), std::move(program)) {}
FontDriver::~FontDriver() = default;

void FontDriver::on_warning(std::function<void(const std::string&)> sink) {
  fonts_.on_warning(std::move(sink));
}

FontReader* FontDriver::query(GlyphKind kind, uint8_t width, uint8_t height, uint16_t& status) {
  glyphs::Face* face = fonts_.face(kind, width, height);
  status = face ? 0 : kFontNoSize;
  if (!face) return nullptr;
  auto& reader = readers_[face];
  if (!reader) reader = std::make_unique<FaceReader>(*face);
  return reader.get();
}

}  // namespace pc
