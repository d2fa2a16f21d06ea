// Glyph sources behind the font driver: FONTX2 files and FreeType faces (bitmap and
// scalable), and the code conversions and line graphics they share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/font_driver.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace pc::font {

// The JIS X 0208 code of a Shift-JIS code, or 0 when it names none.
uint16_t sjis_to_jis(uint16_t sjis);

// Shift-JIS (CP932) double-byte codes to Unicode through iconv.
class Cp932Decoder {
 public:
  Cp932Decoder();
  ~Cp932Decoder();
  Cp932Decoder(const Cp932Decoder&) = delete;
  Cp932Decoder& operator=(const Cp932Decoder&) = delete;
  // The code point, or 0 when the code does not convert.
  uint32_t decode(uint16_t sjis);

 private:
  void* cd_;
};

// The Unicode code point a single-byte code shows: ASCII and half-width katakana; 0 else.
uint32_t single_byte_unicode(uint16_t code);

// Draws the line graphic of single-byte code 01h..1Fh (box-drawing pieces and arrows as
// Japanese DOS screens show them) into a zeroed w x h pattern; false for any other code.
bool draw_line_graphic(uint16_t code, int width, int height, uint8_t* pattern);

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual bool offers(GlyphKind kind, int width, int height) const = 0;
  // Whether codes 01h..1Fh are drawn as line graphics rather than taken from the font.
  virtual bool draws_line_graphics() const { return true; }
  // Whether its single-byte codes 20h..7Eh are JIS-Roman (JIS X 0201): 5Ch a yen sign.
  virtual bool jis_roman() const { return false; }
  // Renders one code into a zeroed pattern of the size; false when the font lacks it.
  virtual bool render(GlyphKind kind, int width, int height, uint16_t code, uint8_t* pattern) = 0;
  // Renders a Unicode code point the same way; false when the font is not coded in Unicode
  // or lacks it.
  virtual bool render_unicode(GlyphKind /*kind*/, int /*width*/, int /*height*/, uint32_t /*point*/,
                              uint8_t* /*pattern*/) {
    return false;
  }
};

// A FONTX2 file (or a headerless single-byte one) read whole; nullptr when it is neither.
std::unique_ptr<GlyphSource> open_fontx(const std::string& bytes, bool allow_headerless,
                                        Cp932Decoder& decoder);

// A font FreeType can open; nullptr when it cannot or the font has no usable encoding.
std::unique_ptr<GlyphSource> open_freetype(FT_Library library, const std::string& path,
                                           int face_index, Cp932Decoder& decoder);

// Reads a regular file whole (or its first `limit` bytes); false when it is no regular file
// or cannot be read. Never waits on a FIFO or device.
bool read_file(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX);

}  // namespace pc::font
