// Faces by kind, size and code: for each kind (single-byte, double-byte) and size, the first
// font that offers it, its glyphs read by single-byte or Shift-JIS code, or by Unicode code
// point where the font is coded so.
//
// A font list (KDJ_FONTS) names the font files to use, colon-separated: for each kind and
// size the first listed file that offers it, and only those files. Without one the installed
// fonts are used: an X11 bitmap font of the exact size, else a scalable Japanese font (IPA
// Gothic). Fonts, faces and glyphs are opened once and cached.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "glyphs/source.h"

namespace glyphs {

// One font at one kind and size.
class Face {
 public:
  Face(GlyphSource& source, GlyphKind kind, uint8_t width, uint8_t height);
  // Writes ((width + 7) / 8) * height bytes to `destination`, or returns false leaving it as
  // it was when the font lacks the code. Single-byte codes 01h..1Fh are line graphics unless
  // the font is a FONTX2 file. Each code is rendered once.
  bool read(uint16_t code, uint8_t* destination);
  // The glyph of a code point, for characters no Shift-JIS or single-byte code names; not
  // cached. False (the destination zeroed) when the font is not coded in Unicode or lacks it.
  bool read_unicode(uint32_t point, uint8_t* destination);
  uint8_t width() const { return width_; }
  uint8_t height() const { return height_; }

 private:
  GlyphSource& source_;
  GlyphKind kind_;
  uint8_t width_, height_;
  size_t size_;
  std::unordered_map<uint16_t, std::optional<std::string>> cache_;
};

class Fonts {
 public:
  // font_list: the value of KDJ_FONTS, or empty to use the installed fonts. `program` begins
  // the warnings about the files listed ("kdj: KDJ_FONTS: ...").
  explicit Fonts(std::string font_list, std::string program = "kdj");
  // Only these font files, in order, as a font list names them.
  explicit Fonts(std::vector<std::string> font_files, std::string program = "kdj");
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The face of a kind and size, or nullptr when no font offers it (or a size is 0). It stays
  // valid for the Fonts' lifetime; the same kind and size give the same face.
  Face* face(GlyphKind kind, uint8_t width, uint8_t height);
  // Where a warning about a listed file that is passed over goes (default: standard error).
  void on_warning(std::function<void(const std::string&)> sink);

  // Every font that offers a kind and size, in the order face() tries them, each with its
  // file: for making a font glyph by glyph from several fonts.
  struct Candidate {
    std::string path;
    Face* face;      // valid for the Fonts' lifetime
    bool jis_roman;  // its single-byte 20h..7Eh are JIS X 0201's (5Ch a yen sign)
  };
  std::vector<Candidate> candidates(GlyphKind kind, uint8_t width, uint8_t height);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace glyphs
