#include "glyphs/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "codes/ascii.h"

namespace glyphs {

namespace {

using Error = result::Error<FontError>;

class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&library_)) library_ = nullptr;
  }
  ~Library() {
    if (library_) FT_Done_FreeType(library_);
  }
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

bool property(FT_Face face, const char* name, BDF_PropertyRec& value) {
  return FT_Get_BDF_Property(face, name, &value) == 0;
}

bool integer_property(FT_Face face, const char* name, int& value) {
  BDF_PropertyRec p;
  if (!property(face, name, p)) return false;
  if (p.type == BDF_PROPERTY_TYPE_INTEGER)
    value = p.u.integer;
  else if (p.type == BDF_PROPERTY_TYPE_CARDINAL)
    value = static_cast<int>(p.u.cardinal);
  else
    return false;
  return true;
}

std::string string_property(FT_Face face, const char* name) {
  BDF_PropertyRec p;
  if (!property(face, name, p) || p.type != BDF_PROPERTY_TYPE_ATOM || !p.u.atom) return "";
  return p.u.atom;
}

}  // namespace

bool is_scalable_font(const std::string& path) {
  Library library;
  FT_Face face;
  if (!library.get() || FT_New_Face(library.get(), path.c_str(), 0, &face)) return false;
  bool scalable = FT_IS_SCALABLE(face);
  FT_Done_Face(face);
  return scalable;
}

FontReading read_bitmap_font(const std::string& path) {
  Library library;
  FT_Face face;
  if (!library.get() || FT_New_Face(library.get(), path.c_str(), 0, &face))
    return Error{FontError::unreadable, "not a font FreeType can read"};
  struct Closer {
    FT_Face f;
    ~Closer() { FT_Done_Face(f); }
  } closer{face};
  if (FT_IS_SCALABLE(face) || face->num_fixed_sizes < 1)
    return Error{FontError::not_bitmap, "not a bitmap font"};
  FT_Select_Size(face, 0);
  BitmapFace out;
  const char* encoding = nullptr;
  const char* registry = nullptr;
  if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry)
    out.registry = codes::upper(std::string(registry) +
                                (encoding && *encoding ? std::string("-") + encoding : ""));
  out.family = string_property(face, "FAMILY_NAME");
  bool have_ascent = integer_property(face, "FONT_ASCENT", out.ascent);
  bool have_descent = integer_property(face, "FONT_DESCENT", out.descent);
  if (!have_ascent || !have_descent) {
    out.ascent = static_cast<int>((face->size->metrics.ascender + 32) >> 6);
    out.descent = static_cast<int>((-face->size->metrics.descender + 32) >> 6);
  }
  // As in BDF files: the line the glyphs stand on decides the cell.
  // PCF files keep the ascent in their accelerator table, which FreeType's metrics give.
  if (!integer_property(face, "PIXEL_SIZE", out.pixel_size) || out.ascent + out.descent > 0)
    out.pixel_size = out.ascent + out.descent;
  if (out.pixel_size <= 0 || out.pixel_size > 255) {
    return Error{FontError::bad_cell, "PIXEL_SIZE " + std::to_string(out.pixel_size) +
                                          ": a FONTX2 cell is 1 to 255 dots high"};
  }
  if (face->charmap == nullptr && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
       code = FT_Get_Next_Char(face, code, &index)) {
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) continue;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > kMaxGlyphDots || bitmap.rows > kMaxGlyphDots) {
      return Error{FontError::glyph_too_large,
                   "glyph " + std::to_string(code) + " is larger than any FONTX2 cell"};
    }
    BitmapGlyph g;
    g.encoding = static_cast<int32_t>(code);
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.x_offset = slot->bitmap_left;
    g.y_offset = slot->bitmap_top - g.height;
    size_t stride = static_cast<size_t>((g.width + 7) / 8);
    for (int row = 0; row < g.height; ++row) {
      const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      for (size_t b = 0; b < stride; ++b) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
          int column = static_cast<int>(b * 8) + bit;
          if (column >= g.width) break;
          bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                        ? (line[column / 8] >> (7 - column % 8)) & 1
                        : line[column] >= 128;
          if (on) byte |= static_cast<uint8_t>(0x80 >> bit);
        }
        g.rows += static_cast<char>(byte);
      }
    }
    out.glyphs.push_back(std::move(g));
  }
  return out;
}

}  // namespace glyphs
