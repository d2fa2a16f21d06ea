// The installed fonts through fontconfig, and FreeType for the fonts that are not FONTX2.
//
// fontconfig itself skips bitmap fonts not coded in Unicode, so the X11 bitmap fonts are
// found in fonts.dir of fontconfig's font folders (and of the X11 misc folder); the scalable
// Japanese fonts are fontconfig's, IPA Gothic first.
#include "glyphs/system_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "codes/ascii.h"
#include "glyphs/freetype_source.h"

namespace glyphs {

namespace {

// Compares the suffix without regard to case. The name must be longer than the suffix, so a file
// called just ".pcf" does not count.
bool is_bitmap_file(const std::string& name) {
  for (const char* ext : {".pcf", ".pcf.gz", ".bdf", ".bdf.gz"}) {
    size_t n = std::strlen(ext);
    if (name.size() > n && codes::lower(name.substr(name.size() - n)) == ext) return true;
  }
  return false;
}

// Appends one entry for each usable line, and nothing when the folder has no fonts.dir. A
// malformed line is skipped without ending the read.
void read_fonts_dir(const std::string& dir, std::vector<InstalledBitmap>& fonts) {
  std::ifstream in(dir + "/fonts.dir");
  std::string line;
  if (!in || !std::getline(in, line)) return;  // the count
  while (std::getline(in, line)) {
    std::string file, xlfd;
    // A quoted file name may hold spaces, so it ends at the closing quote instead of the first
    // blank.
    if (!line.empty() && line[0] == '"') {
      size_t close = line.find('"', 1);
      if (close == std::string::npos) continue;
      file = line.substr(1, close - 1);
      xlfd = line.substr(close + 1);
    } else {
      size_t space = line.find_first_of(" \t");
      if (space == std::string::npos) continue;
      file = line.substr(0, space);
      xlfd = line.substr(space);
    }
    // When only blanks are left, the search gives npos and everything is erased, which the empty
    // test below then rejects.
    xlfd.erase(0, xlfd.find_first_not_of(" \t"));
    if (!is_bitmap_file(file) || xlfd.empty() || xlfd[0] != '-') continue;
    std::vector<std::string> fields;
    // The leading dash is dropped so that field 0 is the foundry. In
    // -misc-fixed-medium-r-normal--14-130-75-75-c-70-iso8859-1 the double dash yields an empty
    // field 5, which keeps the pixel size 14 at index 6 and the average width 70 at 11.
    std::stringstream parts(xlfd.substr(1));
    for (std::string field; std::getline(parts, field, '-');) fields.push_back(codes::lower(field));
    if (fields.size() != 14) continue;
    InstalledBitmap font;
    font.path = dir + "/" + file;
    font.charset = charset_of(fields[12], fields[13]);
    // atoi gives 0 for a field that is no number, such as "*".
    font.pixel_size = std::atoi(fields[6].c_str());
    font.average_width = std::atoi(fields[11].c_str());
    const std::string& weight = fields[2];
    font.plain =
        (weight == "medium" || weight == "regular" || weight == "normal" || weight == "book") &&
        fields[3] == "r" && (fields[10] == "c" || fields[10] == "m");
    fonts.push_back(std::move(font));
  }
}

// The scalable Japanese fonts, best first: IPA Gothic, then fonts with half-width and
// full-width cells (fixed or dual-width).
std::vector<std::string> scalable_japanese_fonts() {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_SPACING, nullptr);
  std::vector<std::tuple<int, std::string>> found;
  if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      // Stays proportional when the font states no spacing, since a failed lookup leaves the
      // variable as it was.
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
      bool ipa_gothic = false;
      FcChar8* family = nullptr;
      // A font can carry several family names, for instance one per language, so each is compared.
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
           ++n)
        if (std::strcmp(reinterpret_cast<char*>(family), "IPAGothic") == 0) ipa_gothic = true;
      // Lower is better: IPAGothic gets 0 or 1 and other fonts 2 or 3, the odd value being for
      // spacing below dual width.
      int rank = (ipa_gothic ? 0 : 2) + (spacing >= FC_DUAL ? 0 : 1);
      // The path is copied into a string here because `file` points into the font set, which is
      // destroyed below.
      found.emplace_back(rank, reinterpret_cast<char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // Sorts by rank and then by path, so fonts of equal rank come in a fixed order whatever order
  // fontconfig lists them in.
  std::sort(found.begin(), found.end());
  std::vector<std::string> files;
  for (auto& [rank, file] : found) files.push_back(file);
  return files;
}

}  // namespace

// Owns the FreeType library. FreeType discards a library's faces along with it, so a glyph source
// still using one must not outlive this.
struct SystemFonts::State {
  ~State() {
    if (library) FT_Done_FreeType(library);
  }
  FT_Library library = nullptr;
  // Set after the first attempt, successful or not, so a failed start is not repeated for every
  // font.
  bool library_tried = false;
};

SystemFonts::SystemFonts() : state_(std::make_unique<State>()) {}
// Defined here because destroying state_ needs the complete State, which the header only declares.
SystemFonts::~SystemFonts() = default;

void SystemFonts::find_installed(std::vector<InstalledBitmap>& bitmaps,
                                 std::vector<std::string>& scalables) {
  // Without fontconfig both lists are left as the caller passed them.
  if (!FcInit()) return;
  std::vector<std::string> dirs;
  if (FcStrList* list = FcConfigGetFontDirs(nullptr)) {
    while (FcChar8* dir = FcStrListNext(list)) dirs.emplace_back(reinterpret_cast<char*>(dir));
    FcStrListDone(list);
  }
  // Added only when not already listed, or its fonts would be appended twice.
  if (std::find(dirs.begin(), dirs.end(), "/usr/share/fonts/X11/misc") == dirs.end())
    dirs.emplace_back("/usr/share/fonts/X11/misc");
  for (const std::string& dir : dirs) read_fonts_dir(dir, bitmaps);
  // Replaces the caller's list, whereas the bitmap fonts above are appended to theirs.
  scalables = scalable_japanese_fonts();
}

std::unique_ptr<GlyphSource> SystemFonts::open(const std::string& path,
                                               codes::UnicodeCodes& decoder) {
  // FreeType is started when a font needs it (FONTX2 files do not).
  if (!state_->library_tried && FT_Init_FreeType(&state_->library)) state_->library = nullptr;
  state_->library_tried = true;
  if (!state_->library) return nullptr;
  return open_freetype(state_->library, path, 0, decoder);
}

}  // namespace glyphs
