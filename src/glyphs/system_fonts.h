// The fonts the system has, behind one seam: the installed fonts fontconfig knows, and
// FreeType for the font files that are not FONTX2. The build links one of two files:
// system_fonts.cpp (fontconfig and FreeType) or no_system_fonts.cpp (neither, for the web
// page, which reads only the FONTX2 files of its font list).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "codes/unicode.h"
#include "glyphs/charset.h"
#include "glyphs/source.h"

namespace glyphs {

// An installed bitmap font as fonts.dir names it.
struct InstalledBitmap {
  std::string path;
  Charset charset = Charset::other;
  int pixel_size = 0;
  int average_width = 0;  // in tenths of a dot
  bool plain = false;     // medium weight, upright, character cell
};

class SystemFonts {
 public:
  SystemFonts();
  ~SystemFonts();
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;

  // The installed fonts: the X11 bitmap fonts that fonts.dir describes in fontconfig's font
  // folders, and the scalable Japanese fonts, best first (IPA Gothic, then fixed or
  // dual-width ones).
  void find_installed(std::vector<InstalledBitmap>& bitmaps, std::vector<std::string>& scalables);
  // A font FreeType opens, started at the first call; nullptr when it cannot.
  std::unique_ptr<GlyphSource> open(const std::string& path, codes::UnicodeCodes& decoder);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace glyphs
