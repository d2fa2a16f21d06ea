#include "pc/font_driver.h"

#include <cstring>
#include <vector>

#include "codes/sjis.h"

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

// Code points through the faces of one size: the double-byte face by point where it is coded
// so, else by Shift-JIS code (the FONTX2 fonts of the page are Shift-JIS files).
class PointReader final : public FontReader {
 public:
  PointReader(glyphs::Face* dual, glyphs::Face* single, codes::UnicodeCodes& codes, uint8_t width,
              uint8_t height)
      : dual_(dual),
        single_(single),
        codes_(codes),
        width_(width),
        height_(height),
        glyph_(static_cast<size_t>((width + 7) / 8) * height) {}
  uint16_t read(uint16_t point, uint8_t* destination) override {
    // The faces zero or fill what they are given even when they lack the code.
    if (!found(point, glyph_.data())) return kFontNoGlyph;
    std::memcpy(destination, glyph_.data(), glyph_.size());
    return 0;
  }
  uint8_t width() const override { return width_; }
  uint8_t height() const override { return height_; }

 private:
  bool found(uint16_t point, uint8_t* glyph) {
    if (dual_ && dual_->read_unicode(point, glyph)) return true;
    if (const uint16_t sjis = codes_.to_sjis(point)) return dual_ && dual_->read(sjis, glyph);
    const uint8_t code = codes::single_byte_code(point);
    return code != 0 && single_ && single_->read(code, glyph);
  }

  glyphs::Face* dual_;
  glyphs::Face* single_;
  codes::UnicodeCodes& codes_;
  uint8_t width_, height_;
  std::vector<uint8_t> glyph_;  // a glyph of the size, read before it is handed on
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

FontReader* FontDriver::query_unicode(uint8_t width, uint8_t height, uint16_t& status) {
  glyphs::Face* dual = fonts_.face(GlyphKind::double_byte, width, height);
  glyphs::Face* single = fonts_.face(GlyphKind::single_byte, width, height);
  status = dual || single ? 0 : kFontNoSize;
  if (!dual && !single) return nullptr;
  auto& reader = point_readers_[static_cast<uint32_t>(width) << 8 | height];
  if (!reader) {
    if (!codes_) codes_ = std::make_unique<codes::UnicodeCodes>();
    reader = std::make_unique<PointReader>(dual, single, *codes_, width, height);
  }
  return reader.get();
}

}  // namespace pc
