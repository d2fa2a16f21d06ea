// For each kind and size, the first font that offers it.
//
// With a font list (KDJ_FONTS) only the listed files count, in their order. Without one the
// installed fonts do: the X11 bitmap fonts of the exact size (JIS encodings first), then a
// scalable Japanese font, IPA Gothic first, rendered at the size.
#include "glyphs/fonts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "fontx/header.h"
#include "glyphs/system_fonts.h"

namespace glyphs {

Face::Face(GlyphSource& source, GlyphKind kind, uint8_t width, uint8_t height)
    : source_(source),
      kind_(kind),
      width_(width),
      height_(height),
      size_(static_cast<size_t>((width + 7) / 8) * height) {}

bool Face::read(uint16_t code, uint8_t* destination) {
  if (code == 0) return false;
  bool single = kind_ == GlyphKind::single_byte;
  if (single ? code > 0xFF : code <= 0xFF) return false;
  auto it = cache_.find(code);
  if (it == cache_.end()) {
    std::string glyph(size_, '\0');
    auto* pattern = reinterpret_cast<uint8_t*>(glyph.data());
    bool found = single && code < 0x20 && source_.draws_line_graphics()
                     ? draw_line_graphic(code, width_, height_, pattern)
                     : source_.render(kind_, width_, height_, code, pattern);
    it = cache_.emplace(code, found ? std::optional<std::string>(std::move(glyph)) : std::nullopt)
             .first;
  }
  if (!it->second) return false;
  std::memcpy(destination, it->second->data(), size_);
  return true;
}

bool Face::read_unicode(uint32_t point, uint8_t* destination) {
  std::memset(destination, 0, size_);
  return source_.render_unicode(kind_, width_, height_, point, destination);
}

namespace {

// How well an installed bitmap font's charset suits a kind: lower is better, nullopt
// unusable.
std::optional<int> suitability(Charset charset, GlyphKind kind) {
  if (kind == GlyphKind::single_byte) {
    switch (charset) {
      case Charset::jis0201:
        return 0;
      case Charset::iso10646:
      case Charset::iso10646_named:
        return 1;
      case Charset::iso8859_1:
      case Charset::iso646_irv:
      case Charset::iso646:
        return 2;
      default:
        return std::nullopt;
    }
  }
  switch (charset) {
    case Charset::jis0208_1983:
      return 0;
    case Charset::jis0208_1990:
      return 1;
    case Charset::iso10646:
    case Charset::iso10646_named:
      return 2;
    case Charset::jis0208:
      return 3;
    default:
      return std::nullopt;
  }
}

bool is_jis(Charset charset) {
  return is_jis0208(charset) || charset == Charset::jis0201;
}

uint32_t key_of(GlyphKind kind, uint8_t width, uint8_t height) {
  return static_cast<uint32_t>(kind) << 16 | width << 8 | height;
}

}  // namespace

struct Fonts::State {
  State(std::string list, std::string name)
      : font_list(std::move(list)), program(std::move(name)) {}
  State(std::vector<std::string> files, std::string name)
      : files_given(true), program(std::move(name)), listed(std::move(files)) {}

  void start();
  GlyphSource* source(const std::string& path, bool listed);
  // Every source that offers a kind and size, best first, with its file; fonts are opened
  // only until `limit` are found.
  std::vector<std::pair<std::string, GlyphSource*>> find_all(GlyphKind kind, int width, int height,
                                                             size_t limit);
  bool uses_list() const { return files_given || !font_list.empty(); }
  void warn(const std::string& text) const {
    if (on_warning)
      on_warning(text);
    else
      std::fputs(text.c_str(), stderr);
  }
  std::string warning_prefix() const { return program + ": " + (files_given ? "" : "KDJ_FONTS: "); }

  std::string font_list;
  bool files_given = false;
  std::string program;                                 // begins each warning
  std::function<void(const std::string&)> on_warning;  // unset: standard error
  bool started = false;
  // Declared before what they open, so that they outlive it.
  SystemFonts system;
  std::unique_ptr<codes::UnicodeCodes> decoder;                 // for fonts coded in Unicode
  std::vector<std::string> listed;                              // the font list, in order
  std::vector<InstalledBitmap> bitmaps;                         // installed, from fonts.dir
  std::vector<std::string> scalables;                           // installed Japanese, best first
  std::map<std::string, std::unique_ptr<GlyphSource>> sources;  // nullptr: unusable
  std::map<uint32_t, std::unique_ptr<Face>> faces;              // nullptr: none
  std::map<std::pair<const GlyphSource*, uint32_t>, std::unique_ptr<Face>> candidate_faces;
};

void Fonts::State::start() {
  started = true;
  decoder = std::make_unique<codes::UnicodeCodes>();
  if (files_given) return;
  if (!font_list.empty()) {
    for (size_t start = 0; start <= font_list.size();) {
      const size_t colon = std::min(font_list.find(':', start), font_list.size());
      if (colon > start) listed.push_back(font_list.substr(start, colon - start));
      start = colon + 1;
    }
    return;
  }
  system.find_installed(bitmaps, scalables);
}

GlyphSource* Fonts::State::source(const std::string& path, bool listed_file) {
  auto it = sources.find(path);
  if (it != sources.end()) return it->second.get();
  std::unique_ptr<GlyphSource> opened;
  struct stat st;
  const bool found = ::stat(path.c_str(), &st) == 0;
  bool regular = found && S_ISREG(st.st_mode);
  std::string signature;
  if (regular) {
    regular = read_file(path, signature, fontx::kSignature.size());
  } else if (listed_file && found && !S_ISDIR(st.st_mode)) {
    // A FIFO or device would block or give endless bytes: it is passed over.
    warn(warning_prefix() + path + " is not a regular file; skipped\n");
  }
  const auto size = static_cast<uint64_t>(regular ? st.st_size : 0);
  // FONTX2 files are read whole: none a table can describe is larger than the largest file.
  const bool fontx_file = regular && fontx::has_signature(signature);
  if (fontx_file && size > fontx::kLargestFile) {
    if (listed_file)
      warn(warning_prefix() + path + " is " + std::to_string(size) +
           " bytes, more than any FONTX2 font; skipped\n");
  } else if (fontx_file) {
    std::string bytes;
    if (read_file(path, bytes)) opened = open_fontx(bytes, false, *decoder);
  } else if (regular) {
    opened = system.open(path, *decoder);
    // A listed file FreeType does not know may be a headerless single-byte font.
    if (!opened && listed_file && fontx::fits_headerless(size)) {
      std::string bytes;
      if (read_file(path, bytes)) opened = open_fontx(bytes, true, *decoder);
    }
  }
  return sources.emplace(path, std::move(opened)).first->second.get();
}

std::vector<std::pair<std::string, GlyphSource*>> Fonts::State::find_all(GlyphKind kind, int width,
                                                                         int height, size_t limit) {
  std::vector<std::pair<std::string, GlyphSource*>> found;
  auto take = [&](const std::string& path, bool listed_file) {
    if (found.size() >= limit) return;
    GlyphSource* s = source(path, listed_file);
    if (!s || !s->offers(kind, width, height)) return;
    for (const auto& f : found)
      if (f.second == s) return;
    found.emplace_back(path, s);
  };
  if (uses_list()) {
    for (const std::string& path : listed) take(path, true);
    return found;
  }
  std::vector<std::tuple<int, int, int, const InstalledBitmap*>> candidates;
  for (const InstalledBitmap& font : bitmaps) {
    auto suits = suitability(font.charset, kind);
    if (!suits || std::abs(font.pixel_size - height) > 2) continue;
    // A JIS font's cell is its average width; others are measured once opened.
    if (is_jis(font.charset) && font.average_width != width * 10) continue;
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

Fonts::Fonts(std::string font_list, std::string program)
    : state_(std::make_unique<State>(std::move(font_list), std::move(program))) {}
Fonts::Fonts(std::vector<std::string> font_files, std::string program)
    : state_(std::make_unique<State>(std::move(font_files), std::move(program))) {}
Fonts::~Fonts() = default;

void Fonts::on_warning(std::function<void(const std::string&)> sink) {
  state_->on_warning = std::move(sink);
}

Face* Fonts::face(GlyphKind kind, uint8_t width, uint8_t height) {
  const uint32_t key = key_of(kind, width, height);
  auto it = state_->faces.find(key);
  if (it == state_->faces.end()) {
    if (!state_->started) state_->start();
    std::unique_ptr<Face> face;
    if (width > 0 && height > 0) {
      auto first = state_->find_all(kind, width, height, 1);
      if (!first.empty()) face = std::make_unique<Face>(*first.front().second, kind, width, height);
    }
    it = state_->faces.emplace(key, std::move(face)).first;
  }
  return it->second.get();
}

std::vector<Fonts::Candidate> Fonts::candidates(GlyphKind kind, uint8_t width, uint8_t height) {
  if (!state_->started) state_->start();
  std::vector<Candidate> result;
  if (width == 0 || height == 0) return result;
  const uint32_t key = key_of(kind, width, height);
  for (auto& [path, source] : state_->find_all(kind, width, height, SIZE_MAX)) {
    auto& face = state_->candidate_faces[{source, key}];
    if (!face) face = std::make_unique<Face>(*source, kind, width, height);
    result.push_back({path, face.get(), source->jis_roman()});
  }
  return result;
}

}  // namespace glyphs
