// The system font driver (INT 15h AX=5000h): readers by kind and size, each reading one
// character code into a buffer in the glyph pattern layout (rows top to bottom, each row
// (width + 7) / 8 bytes, bit 7 the leftmost dot).
//
// Backed by FreeType and fontconfig: bitmap fonts (PCF, BDF) encoded in JIS X 0208, JIS X
// 0201 or Unicode, scalable fonts rendered monochrome, and FONTX2 files. Double-byte codes
// are Shift-JIS; single-byte codes 20h-7Eh and A1h-DFh are ASCII and half-width katakana,
// 01h-1Fh the line graphics of Japanese DOS screens (drawn, except from a FONTX2 file).
// KDJ_FONTS lists the font files to use, colon-separated: for each kind and size the first
// listed file that offers it, and only those files. Without it the installed fonts are
// used: an X11 bitmap font of the exact size, else a scalable Japanese font (IPA Gothic).
// Readers and glyphs are cached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pc {

enum class GlyphKind : uint8_t { single_byte = 0, double_byte = 1 };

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
  // The glyph of a Unicode code point, for characters no Shift-JIS or single-byte code names;
  // not cached. Fonts that are not coded in Unicode have none.
  virtual uint16_t read_unicode(uint32_t /*point*/, uint8_t* /*destination*/) {
    return kFontNoGlyph;
  }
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
  // Where a warning about a listed file that is passed over goes (default: standard error).
  void on_warning(std::function<void(const std::string&)> sink);

  // Every font that offers a kind and size, in the order query tries them (query's reader
  // first), each with its file: for making a font glyph by glyph from several fonts.
  struct Candidate {
    std::string path;
    FontReader* reader;  // valid for the driver's lifetime
    bool jis_roman;      // its single-byte 20h..7Eh are JIS X 0201's (5Ch a yen sign)
  };
  std::vector<Candidate> candidates(GlyphKind kind, uint8_t width, uint8_t height);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
