// Glyph sources: one font file each (FONTX2, or what FreeType opens), rendering a code of a
// kind and size into a glyph pattern (rows top to bottom, each row (width + 7) / 8 bytes,
// bit 7 the leftmost dot). Single-byte codes 20h-7Eh and A1h-DFh are ASCII and half-width
// katakana, double-byte codes Shift-JIS; Unicode code points are read where a font is coded
// so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "codes/unicode.h"

namespace glyphs {

enum class GlyphKind : uint8_t { single_byte = 0, double_byte = 1 };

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
// `unicode` (CP932) reads a file whose blocks hold Unicode code points by Shift-JIS code.
std::unique_ptr<GlyphSource> open_fontx(const std::string& bytes, bool allow_headerless,
                                        codes::UnicodeCodes& unicode);

// Draws the line graphic of single-byte code 01h..1Fh (box-drawing pieces and arrows as
// Japanese DOS screens show them) into a zeroed w x h pattern; false for any other code.
bool draw_line_graphic(uint16_t code, int width, int height, uint8_t* pattern);

// Reads a regular file whole (or its first `limit` bytes); false when it is no regular file
// or cannot be read. Never waits on a FIFO or device.
bool read_file(const std::string& path, std::string& bytes, size_t limit = SIZE_MAX);

}  // namespace glyphs
