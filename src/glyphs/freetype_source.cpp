// FreeType faces as glyph sources: bitmap fonts (PCF, BDF) at their one cell size, by their
// encoding (JIS X 0208, JIS X 0201 or Unicode), and scalable fonts rendered monochrome at
// any size, placed by the baseline in the cell.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "codes/sjis.h"
#include "glyphs/charset.h"
#include "glyphs/freetype_source.h"

namespace glyphs {

namespace {

enum class Encoding { jis0208, jis0201, unicode, sjis, ascii };

uint32_t single_byte_unicode(uint16_t code) {
  return code > 0xFF ? 0 : codes::single_byte_unicode(static_cast<uint8_t>(code));
}

// How a bitmap font's glyphs are found by code: the JIS codes of JIS X 0208 (from Shift-JIS)
// and JIS X 0201 (the bytes), Unicode (Latin-1 and ASCII are its first codes), or the ASCII
// codes alone (another Latin alphabet: only ASCII is the same in all). None for the rest.
std::optional<Encoding> bitmap_encoding(Charset charset) {
  switch (charset) {
    case Charset::jis0208_1983:
    case Charset::jis0208_1990:
    case Charset::jis0208:
      return Encoding::jis0208;
    case Charset::jis0201:
      return Encoding::jis0201;
    case Charset::iso10646:
    case Charset::iso8859_1:
    case Charset::iso646_irv:
      return Encoding::unicode;
    case Charset::iso8859:
    case Charset::ascii:
      return Encoding::ascii;
    case Charset::iso10646_named:
    case Charset::iso646:
    case Charset::other:
      return std::nullopt;
  }
  return std::nullopt;
}

// Whether a dot of a bitmap row is drawn: set in a one-bit bitmap, at least half intensity
// in a gray one (BDF fonts may have 2, 4 or 8 bits a dot). Other modes draw nothing.
bool dot_on(unsigned char mode, const unsigned char* line, unsigned column) {
  switch (mode) {
    case FT_PIXEL_MODE_MONO:
      return (line[column / 8] >> (7 - column % 8)) & 1;
    case FT_PIXEL_MODE_GRAY2:
      return ((line[column / 4] >> (6 - 2 * (column % 4))) & 3) >= 2;
    case FT_PIXEL_MODE_GRAY4:
      return ((line[column / 2] >> (4 - 4 * (column % 2))) & 15) >= 8;
    case FT_PIXEL_MODE_GRAY:
      return line[column] >= 128;
    default:
      return false;
  }
}

class FreetypeSource final : public GlyphSource {
 public:
  FreetypeSource(FT_Face face, Encoding encoding, codes::UnicodeCodes& decoder)
      : face_(face), encoding_(encoding), decoder_(decoder) {
    scalable_ = FT_IS_SCALABLE(face_);
    if (scalable_) {
      single_ = char_index(GlyphKind::single_byte, 'A') != 0;
      double_ = probe_double() != 0;
      return;
    }
    FT_Select_Size(face_, 0);
    const FT_Size_Metrics& m = face_->size->metrics;
    ascent_ = static_cast<int>((m.ascender + 32) >> 6);
    int descent = static_cast<int>((-m.descender + 32) >> 6);
    line_height_ = ascent_ + descent;
    pixel_size_ = static_cast<int>((face_->available_sizes[0].y_ppem + 32) >> 6);
    if (line_height_ <= 0) line_height_ = pixel_size_;
    if (FT_UInt index = char_index(GlyphKind::single_byte, 'A')) single_width_ = advance(index);
    if (FT_UInt index = probe_double()) double_width_ = advance(index);
  }
  ~FreetypeSource() override { FT_Done_Face(face_); }

  bool offers(GlyphKind kind, int width, int height) const override {
    if (width <= 0 || height <= 0) return false;
    bool single = kind == GlyphKind::single_byte;
    if (scalable_) return single ? single_ : double_;
    // A Unicode font without full-width glyphs is a double-byte font of its own cell too, for
    // the codes it covers (a 7 x 13 font coded in Unicode).
    int cell = single ? single_width_ : double_width_;
    if (!single && !cell && encoding_ == Encoding::unicode) cell = single_width_;
    return cell == width && (height == line_height_ || height == pixel_size_);
  }

  bool render(GlyphKind kind, int width, int height, uint16_t code, uint8_t* pattern) override {
    if (!offers(kind, width, height)) return false;
    return draw(kind, width, height, char_index(kind, code), pattern);
  }
  bool jis_roman() const override {
    return encoding_ == Encoding::jis0201 || encoding_ == Encoding::sjis;
  }

  bool render_unicode(GlyphKind kind, int width, int height, uint32_t point,
                      uint8_t* pattern) override {
    if (encoding_ != Encoding::unicode || !offers(kind, width, height)) return false;
    return draw(kind, width, height, FT_Get_Char_Index(face_, point), pattern);
  }

 private:
  bool draw(GlyphKind kind, int width, int height, FT_UInt index, uint8_t* pattern) {
    if (!index) return false;
    int baseline;
    int x_offset = 0;
    if (scalable_) {
      // Half-width characters are half an em wide.
      int em_width = kind == GlyphKind::single_byte ? 2 * width : width;
      if (em_width != set_width_ || height != set_height_) {
        if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(em_width), static_cast<FT_UInt>(height)))
          return false;
        set_width_ = em_width;
        set_height_ = height;
      }
      double ascender = face_->ascender, descender = face_->descender;
      double extent = ascender - descender;
      baseline =
          extent > 0 ? static_cast<int>(std::lround(height * ascender / extent)) : height * 7 / 8;
      if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
      int glyph_advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
      if (glyph_advance > 0) x_offset = (width - glyph_advance) / 2;
    } else {
      baseline = ascent_ - (line_height_ - height) / 2;
      if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
      // A glyph wider than the cell is not the font's at that size.
      if (kind == GlyphKind::double_byte && !double_width_ &&
          ((face_->glyph->advance.x + 32) >> 6) > width)
        return false;
    }
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    int left = x_offset + slot->bitmap_left;
    int top = baseline - slot->bitmap_top;
    int stride = (width + 7) / 8;
    // A glyph without bitmap data is blank.
    if (!bitmap.buffer) return true;
    // With an upward flow the buffer starts with the bottom row.
    const unsigned char* top_row =
        bitmap.pitch >= 0 ? bitmap.buffer
                          : bitmap.buffer - static_cast<ptrdiff_t>(bitmap.rows - 1) * bitmap.pitch;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      int y = top + static_cast<int>(row);
      if (y < 0 || y >= height) continue;
      const unsigned char* line = top_row + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column) {
        int x = left + static_cast<int>(column);
        if (x < 0 || x >= width) continue;
        if (dot_on(bitmap.pixel_mode, line, column))
          pattern[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    return true;
  }

  FT_UInt char_index(GlyphKind kind, uint16_t code) {
    uint32_t charcode = 0;
    if (kind == GlyphKind::single_byte) {
      if (code > 0xFF) return 0;
      switch (encoding_) {
        case Encoding::jis0201:
        case Encoding::sjis:
          if (single_byte_unicode(code)) charcode = code;
          break;
        case Encoding::unicode:
          charcode = single_byte_unicode(code);
          break;
        case Encoding::ascii:
          if (code >= 0x20 && code <= 0x7E) charcode = code;
          break;
        case Encoding::jis0208:
          break;
      }
    } else {
      if (code <= 0xFF) return 0;
      switch (encoding_) {
        case Encoding::jis0208:
          charcode = codes::sjis_to_jis(code);
          break;
        case Encoding::unicode:
          charcode = decoder_.from_sjis(code);
          break;
        case Encoding::sjis:
          charcode = code;
          break;
        case Encoding::jis0201:
        case Encoding::ascii:
          break;
      }
    }
    return charcode ? FT_Get_Char_Index(face_, charcode) : 0;
  }

  // A full-width character that a double-byte font has: あ, 亜 or the ideographic space.
  FT_UInt probe_double() {
    for (uint16_t code : {0x82A0, 0x889F, 0x8140}) {
      if (FT_UInt index = char_index(GlyphKind::double_byte, code)) return index;
    }
    return 0;
  }

  int advance(FT_UInt index) {
    if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT)) return 0;
    return static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }

  FT_Face face_;
  Encoding encoding_;
  codes::UnicodeCodes& decoder_;
  bool scalable_ = false;
  bool single_ = false, double_ = false;  // scalable: the kinds it has
  int single_width_ = 0, double_width_ = 0;
  int ascent_ = 0, line_height_ = 0, pixel_size_ = 0;
  int set_width_ = 0, set_height_ = 0;
};

bool select_charmap(FT_Face face, FT_Encoding encoding) {
  return FT_Select_Charmap(face, encoding) == 0;
}

}  // namespace

std::unique_ptr<GlyphSource> open_freetype(FT_Library library, const std::string& path,
                                           int face_index, codes::UnicodeCodes& decoder) {
  FT_Face face;
  if (FT_New_Face(library, path.c_str(), face_index, &face)) return nullptr;
  Encoding encoding;
  const char* charset_encoding = nullptr;
  const char* charset_registry = nullptr;
  bool scalable = FT_IS_SCALABLE(face);
  if (!scalable && face->num_fixed_sizes < 1) {
    FT_Done_Face(face);
    return nullptr;
  }
  if (!scalable && FT_Get_BDF_Charset_ID(face, &charset_encoding, &charset_registry) == 0) {
    std::optional<Encoding> found = bitmap_encoding(charset_of(
        charset_registry ? charset_registry : "", charset_encoding ? charset_encoding : ""));
    if (!found) {
      FT_Done_Face(face);
      return nullptr;
    }
    encoding = *found;
    if (encoding == Encoding::unicode) {
      if (!select_charmap(face, FT_ENCODING_UNICODE)) {
        FT_Done_Face(face);
        return nullptr;
      }
    } else if (face->num_charmaps > 0) {
      FT_Set_Charmap(face, face->charmaps[0]);
    }
  } else if (select_charmap(face, FT_ENCODING_UNICODE)) {
    encoding = Encoding::unicode;
  } else if (select_charmap(face, FT_ENCODING_SJIS)) {
    encoding = Encoding::sjis;
  } else {
    FT_Done_Face(face);
    return nullptr;
  }
  return std::make_unique<FreetypeSource>(face, encoding, decoder);
}

}  // namespace glyphs
