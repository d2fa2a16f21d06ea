// No installed fonts and no FreeType (the web page): only FONTX2 files are read.
#include "glyphs/system_fonts.h"

namespace glyphs {

struct SystemFonts::State {};

SystemFonts::SystemFonts() = default;
SystemFonts::~SystemFonts() = default;

void SystemFonts::find_installed(std::vector<InstalledBitmap>&, std::vector<std::string>&) {}

std::unique_ptr<GlyphSource> SystemFonts::open(const std::string&, codes::UnicodeCodes&) {
  return nullptr;
}

}  // namespace glyphs
