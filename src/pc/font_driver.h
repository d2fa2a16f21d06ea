// The system font driver (INT 15h AX=5000h): a reader for a kind and size, each reading one
// character code into a buffer in the glyph pattern layout (rows top to bottom, each row
// (width + 7) / 8 bytes, bit 7 the leftmost dot), with the driver's status values.
//
// The fonts are the glyph library's (src/glyphs): KDJ_FONTS, else the installed fonts.
// Double-byte codes are Shift-JIS; single-byte codes 20h-7Eh and A1h-DFh are ASCII and
// half-width katakana, 01h-1Fh the line graphics of Japanese DOS screens. A reader of code
// points (query_unicode) serves fonts whose codes are Unicode code points.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "codes/unicode.h"
#include "glyphs/fonts.h"

namespace pc {

using GlyphKind = glyphs::GlyphKind;

// Status values (AX): a read that found no glyph, a query for a kind and size no font offers.
constexpr uint16_t kFontNoGlyph = 0x0001;
constexpr uint16_t kFontNoSize = 0x8600;

class FontReader {
 public:
  virtual ~FontReader() = default;
  // Writes ((width + 7) / 8) * height bytes to `destination`; returns the status (AX).
  // A code the font lacks leaves the destination as it was.
  virtual uint16_t read(uint16_t code, uint8_t* destination) = 0;
  virtual uint8_t width() const = 0;
  virtual uint8_t height() const = 0;
};

class FontDriver {
 public:
  // font_list: the value of KDJ_FONTS, or empty to use the installed fonts. `program` begins
  // the warnings about the files listed ("kdj: KDJ_FONTS: ...").
  explicit FontDriver(std::string font_list, std::string program = "kdj");
  // Only these font files, in order, as a font list names them.
  explicit FontDriver(std::vector<std::string> font_files, std::string program = "kdj");
  ~FontDriver();
  FontDriver(const FontDriver&) = delete;
  FontDriver& operator=(const FontDriver&) = delete;

  // The reader for a kind and size, or nullptr (carry set) with `status` the driver's AX.
  // The reader stays valid for the driver's lifetime.
  FontReader* query(GlyphKind kind, uint8_t width, uint8_t height, uint16_t& status);
  // The reader of a size whose codes are code points of the Basic Multilingual Plane: a
  // point is read from the double-byte font of the size where that font is coded in Unicode,
  // else by its Shift-JIS code, from the single-byte font of the size for ASCII and
  // half-width katakana. nullptr (status kFontNoSize) when neither kind has the size.
  FontReader* query_unicode(uint8_t width, uint8_t height, uint16_t& status);
  // Where a warning about a listed file that is passed over goes (default: standard error).
  void on_warning(std::function<void(const std::string&)> sink);

 private:
  glyphs::Fonts fonts_;
  std::map<const glyphs::Face*, std::unique_ptr<FontReader>> readers_;
  std::map<uint32_t, std::unique_ptr<FontReader>> point_readers_;  // by width << 8 | height
  std::unique_ptr<codes::UnicodeCodes> codes_;  // opened by the first query_unicode
};

}  // namespace pc
