// The font driver: for each kind and size, the first font that offers it.
//
// With a font list (KDJ_FONTS) only the listed files count, in their order. Without one the
// installed fonts do: the X11 bitmap fonts of the exact size that fonts.dir describes in
// fontconfig's font directories (JIS encodings first; fontconfig itself skips non-Unicode
// bitmap fonts), then a scalable Japanese font, IPA Gothic first, rendered at the size.
#include "pc/font_driver.h"

// A build without the installed fonts (KDJ_NO_SYSTEM_FONTS, the web page's) reads only the
// FONTX2 files of its font list.
#ifndef KDJ_NO_SYSTEM_FONTS
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "pc/font_source.h"

namespace pc {

namespace {

// One reader: a source at one kind and size, every code rendered once.
class CachedReader final : public FontReader {
 public:
  CachedReader(font::GlyphSource& source, GlyphKind kind, uint8_t width, uint8_t height)
      : source_(source),
        kind_(kind),
        width_(width),
        height_(height),
        size_(static_cast<size_t>((width + 7) / 8) * height) {}

  uint16_t read(uint16_t code, uint8_t* destination) override {
    if (code == 0) return kFontNoGlyph;
    bool single = kind_ == GlyphKind::single_byte;
    if (single ? code > 0xFF : code <= 0xFF) return kFontNoGlyph;
    auto it = cache_.find(code);
    if (it == cache_.end()) {
      std::string glyph(size_, '\0');
      auto* pattern = reinterpret_cast<uint8_t*>(glyph.data());
      bool found = single && code < 0x20 && source_.draws_line_graphics()
                       ? font::draw_line_graphic(code, width_, height_, pattern)
                       : source_.render(kind_, width_, height_, code, pattern);
      it = cache_.emplace(code, found ? std::optional<std::string>(std::move(glyph)) : std::nullopt)
               .first;
    }
    if (!it->second) return kFontNoGlyph;
    std::memcpy(destination, it->second->data(), size_);
    return 0;
  }
  uint8_t width() const override { return width_; }
  uint8_t height() const override { return height_; }
  uint16_t read_unicode(uint32_t point, uint8_t* destination) override {
    std::memset(destination, 0, size_);
    return source_.render_unicode(kind_, width_, height_, point, destination) ? 0 : kFontNoGlyph;
  }

 private:
  font::GlyphSource& source_;
  GlyphKind kind_;
  uint8_t width_, height_;
  size_t size_;
  std::unordered_map<uint16_t, std::optional<std::string>> cache_;
};

// An installed bitmap font as fonts.dir names it.
struct BitmapFont {
  std::string path;
  std::string registry;  // charset registry and encoding, lower case: "jisx0208.1983-0"
  int pixel_size = 0;
  int average_width = 0;  // in tenths of a dot
  bool plain = false;     // medium weight, upright, character cell
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool is_bitmap_file(const std::string& name) {
  for (const char* ext : {".pcf", ".pcf.gz", ".bdf", ".bdf.gz"}) {
    size_t n = std::strlen(ext);
    if (name.size() > n && lower(name.substr(name.size() - n)) == ext) return true;
  }
  return false;
}

[[maybe_unused]] void read_fonts_dir(const std::string& dir, std::vector<BitmapFont>& fonts) {
  std::ifstream in(dir + "/fonts.dir");
  std::string line;
  if (!in || !std::getline(in, line)) return;  // the count
  while (std::getline(in, line)) {
    std::string file, xlfd;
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
    xlfd.erase(0, xlfd.find_first_not_of(" \t"));
    if (!is_bitmap_file(file) || xlfd.empty() || xlfd[0] != '-') continue;
    std::vector<std::string> fields;
    std::stringstream parts(xlfd.substr(1));
    for (std::string field; std::getline(parts, field, '-');) fields.push_back(lower(field));
    if (fields.size() != 14) continue;
    BitmapFont font;
    font.path = dir + "/" + file;
    font.registry = fields[12] + "-" + fields[13];
    font.pixel_size = std::atoi(fields[6].c_str());
    font.average_width = std::atoi(fields[11].c_str());
    const std::string& weight = fields[2];
    font.plain =
        (weight == "medium" || weight == "regular" || weight == "normal" || weight == "book") &&
        fields[3] == "r" && (fields[10] == "c" || fields[10] == "m");
    fonts.push_back(std::move(font));
  }
}

// How well a bitmap font's encoding suits a kind: lower is better, nullopt unusable.
std::optional<int> suitability(const std::string& registry, GlyphKind kind) {
  if (kind == GlyphKind::single_byte) {
    if (registry.starts_with("jisx0201")) return 0;
    if (registry.starts_with("iso10646")) return 1;
    if (registry == "iso8859-1" || registry.starts_with("iso646")) return 2;
    return std::nullopt;
  }
  if (registry.starts_with("jisx0208.1983")) return 0;
  if (registry.starts_with("jisx0208.1990")) return 1;
  if (registry.starts_with("iso10646")) return 2;
  if (registry.starts_with("jisx0208") || registry.starts_with("jisc6226")) return 3;
  return std::nullopt;
}

bool is_jis(const std::string& registry) {
  return registry.starts_with("jisx0201") || registry.starts_with("jisx0208") ||
         registry.starts_with("jisc6226");
}

}  // namespace

// FONTX2 files are read whole; none that a table can describe is larger: 255 blocks of
// 65536 glyphs of 255 x 255 dots would be, but their codes overlap, and 65536 codes of
// 8160 bytes with the header and table are 534,774,798 bytes.
constexpr uint64_t kMaxFontxFile = 18 + 4 * 255 + uint64_t{65536} * 8160;
// A headerless file is 256 glyphs of 8 x 1 to 8 x 255 dots.
constexpr uint64_t kMaxHeaderlessFile = 256 * 255;

struct FontDriver::Impl {
  Impl(std::string list, std::string name) : font_list(std::move(list)), program(std::move(name)) {}
  Impl(std::vector<std::string> files, std::string name)
      : files_given(true), program(std::move(name)), listed(std::move(files)) {}
  ~Impl() {
    readers.clear();
    sources.clear();
#ifndef KDJ_NO_SYSTEM_FONTS
    if (library) FT_Done_FreeType(library);
#endif
  }

  void start();
  font::GlyphSource* source(const std::string& path, bool listed);
  font::GlyphSource* find(GlyphKind kind, int width, int height);
  // Every source that offers a kind and size, best first, with its file.
  std::vector<std::pair<std::string, font::GlyphSource*>> find_all(GlyphKind kind, int width,
                                                                   int height, size_t limit);
  bool uses_list() const {
    return files_given || !font_list.empty();
  }

  void warn(const std::string& text) const {
    if (on_warning)
      on_warning(text);
    else
      std::fputs(text.c_str(), stderr);
  }

  std::string font_list;
  bool files_given = false;
  std::string program;                                 // begins each warning
  std::function<void(const std::string&)> on_warning;  // unset: standard error
  bool started = false;
  FT_Library library = nullptr;
  bool library_tried = false;
  // FreeType, started when a font needs it (FONTX2 files do not).
#ifndef KDJ_NO_SYSTEM_FONTS
  FT_Library freetype() {
    if (!library_tried && FT_Init_FreeType(&library)) library = nullptr;
    library_tried = true;
    return library;
  }
#endif
  std::unique_ptr<font::Cp932Decoder> decoder;  // outlives the sources
  std::vector<std::string> listed;              // KDJ_FONTS, in order
  std::vector<BitmapFont> bitmaps;              // installed, from fonts.dir
  std::vector<std::string> scalables;           // installed Japanese, best first
  std::map<std::string, std::unique_ptr<font::GlyphSource>> sources;  // nullptr: unusable
  std::map<uint32_t, std::unique_ptr<CachedReader>> readers;          // nullptr: none
  std::map<std::pair<const font::GlyphSource*, uint32_t>, std::unique_ptr<CachedReader>>
      candidate_readers;
};

void FontDriver::Impl::start() {
  started = true;
  decoder = std::make_unique<font::Cp932Decoder>();
  if (files_given) return;
  if (!font_list.empty()) {
    std::stringstream parts(font_list);
    for (std::string path; std::getline(parts, path, ':');)
      if (!path.empty()) listed.push_back(path);
    return;
  }
#ifndef KDJ_NO_SYSTEM_FONTS
  if (!FcInit()) return;
  std::vector<std::string> dirs;
  if (FcStrList* list = FcConfigGetFontDirs(nullptr)) {
    while (FcChar8* dir = FcStrListNext(list)) dirs.emplace_back(reinterpret_cast<char*>(dir));
    FcStrListDone(list);
  }
  if (std::find(dirs.begin(), dirs.end(), "/usr/share/fonts/X11/misc") == dirs.end())
    dirs.emplace_back("/usr/share/fonts/X11/misc");
  for (const std::string& dir : dirs) read_fonts_dir(dir, bitmaps);

  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_SPACING, nullptr);
  std::vector<std::tuple<int, std::string>> found;
  if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      int spacing = FC_PROPORTIONAL;
      FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &spacing);
      bool ipa_gothic = false;
      FcChar8* family = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
           ++n)
        if (std::strcmp(reinterpret_cast<char*>(family), "IPAGothic") == 0) ipa_gothic = true;
      // Half-width and full-width cells need a fixed or dual-width font.
      int rank = (ipa_gothic ? 0 : 2) + (spacing >= FC_DUAL ? 0 : 1);
      found.emplace_back(rank, reinterpret_cast<char*>(file));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::sort(found.begin(), found.end());
  for (auto& [rank, file] : found) scalables.push_back(file);
#endif
}

font::GlyphSource* FontDriver::Impl::source(const std::string& path, bool listed_file) {
  auto it = sources.find(path);
  if (it != sources.end()) return it->second.get();
  std::unique_ptr<font::GlyphSource> opened;
  struct stat st;
  const bool found = ::stat(path.c_str(), &st) == 0;
  bool regular = found && S_ISREG(st.st_mode);
  std::string signature;
  if (regular) {
    regular = font::read_file(path, signature, 6);
  } else if (listed_file && found && !S_ISDIR(st.st_mode)) {
    // A FIFO or device would block or give endless bytes: it is passed over.
    warn(program + ": " + (files_given ? "" : "KDJ_FONTS: ") + path +
         " is not a regular file; skipped\n");
  }
  const auto size = static_cast<uint64_t>(regular ? st.st_size : 0);
  if (regular && signature == "FONTX2" && size > kMaxFontxFile) {
    if (listed_file)
      warn(program + ": " + (files_given ? "" : "KDJ_FONTS: ") + path + " is " +
           std::to_string(size) + " bytes, more than any FONTX2 font; skipped\n");
  } else if (regular && signature == "FONTX2") {
    std::string bytes;
    if (font::read_file(path, bytes)) opened = font::open_fontx(bytes, false, *decoder);
  } else if (regular) {
#ifndef KDJ_NO_SYSTEM_FONTS
    if (freetype()) opened = font::open_freetype(library, path, 0, *decoder);
#endif
    // A listed file FreeType does not know may be a headerless single-byte font.
    if (!opened && listed_file && size > 0 && size <= kMaxHeaderlessFile && size % 256 == 0) {
      std::string bytes;
      if (font::read_file(path, bytes)) opened = font::open_fontx(bytes, true, *decoder);
    }
  }
  return sources.emplace(path, std::move(opened)).first->second.get();
}

font::GlyphSource* FontDriver::Impl::find(GlyphKind kind, int width, int height) {
  auto first = find_all(kind, width, height, 1);
  return first.empty() ? nullptr : first.front().second;
}

std::vector<std::pair<std::string, font::GlyphSource*>> FontDriver::Impl::find_all(GlyphKind kind,
                                                                                   int width,
                                                                                   int height,
                                                                                   size_t limit) {
  std::vector<std::pair<std::string, font::GlyphSource*>> found;
  // Fonts are opened only until `limit` are found.
  auto take = [&](const std::string& path, bool listed_file) {
    if (found.size() >= limit) return;
    font::GlyphSource* s = source(path, listed_file);
    if (!s || !s->offers(kind, width, height)) return;
    for (const auto& f : found)
      if (f.second == s) return;
    found.emplace_back(path, s);
  };
  if (uses_list()) {
    for (const std::string& path : listed) take(path, true);
    return found;
  }
  std::vector<std::tuple<int, int, int, const BitmapFont*>> candidates;
  for (const BitmapFont& font : bitmaps) {
    auto suits = suitability(font.registry, kind);
    if (!suits || std::abs(font.pixel_size - height) > 2) continue;
    // A JIS font's cell is its average width; others are measured once opened.
    if (is_jis(font.registry) && font.average_width != width * 10) continue;
    candidates.emplace_back(*suits, font.plain ? 0 : 1, std::abs(font.pixel_size - height), &font);
  }
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    auto key = [](const auto& c) {
      return std::tie(std::get<0>(c), std::get<1>(c), std::get<2>(c), std::get<3>(c)->path);
    };
    return key(a) < key(b);
  });
  for (const auto& candidate : candidates) take(std::get<3>(candidate)->path, false);
  for (const std::string& path : scalables) take(path, false);
  return found;
}

FontDriver::FontDriver(std::string font_list, std::string program)
    : impl_(std::make_unique<Impl>(std::move(font_list), std::move(program))) {}
FontDriver::FontDriver(std::vector<std::string> font_files, std::string program)
    : impl_(std::make_unique<Impl>(std::move(font_files), std::move(program))) {}
FontDriver::~FontDriver() = default;

void FontDriver::on_warning(std::function<void(const std::string&)> sink) {
  impl_->on_warning = std::move(sink);
}

FontReader* FontDriver::query(GlyphKind kind, uint8_t width, uint8_t height, uint16_t& status) {
  uint32_t key = static_cast<uint32_t>(kind) << 16 | width << 8 | height;
  auto it = impl_->readers.find(key);
  if (it == impl_->readers.end()) {
    if (!impl_->started) impl_->start();
    std::unique_ptr<CachedReader> reader;
    if (width > 0 && height > 0) {
      if (font::GlyphSource* s = impl_->find(kind, width, height))
        reader = std::make_unique<CachedReader>(*s, kind, width, height);
    }
    it = impl_->readers.emplace(key, std::move(reader)).first;
  }
  status = it->second ? 0 : kFontNoSize;
  return it->second.get();
}

std::vector<FontDriver::Candidate> FontDriver::candidates(GlyphKind kind, uint8_t width,
                                                          uint8_t height) {
  if (!impl_->started) impl_->start();
  std::vector<Candidate> result;
  if (width == 0 || height == 0) return result;
  uint32_t key = static_cast<uint32_t>(kind) << 16 | width << 8 | height;
  for (auto& [path, source] : impl_->find_all(kind, width, height, SIZE_MAX)) {
    auto& reader = impl_->candidate_readers[{source, key}];
    if (!reader) reader = std::make_unique<CachedReader>(*source, kind, width, height);
    result.push_back({path, reader.get(), source->jis_roman()});
  }
  return result;
}

}  // namespace pc
