// new: a FONTX2 font of a code space, its glyphs drawn by the system's fonts or those named.
#include <cstdlib>
#include <ostream>

#include "codes/unicode.h"
#include "fontmake/drawing.h"
#include "fonttool/making.h"

namespace fonttool {

// The size, mapping and codes are settled before any font is looked for, so a bad option fails
// early. Sources are then gathered in the order of the --font options, or from KDJ_FONTS when
// there are none, and make_and_write does the rest.
int new_command(const Args& args, Context& context) {
  int width = 0, height = 0;
  if (!args.files.empty() || !args.has("output") || !args.has("size"))
    return usage_error("new", "needs --size and -o OUT, and no FILE", context);
  if (!parse_size(args.get("size"), width, height)) {
    context.complain("", "new: --size takes WxH, 1 to 255 dots each way (16x16, 8x16)");
    return kFailure;
  }
  std::optional<codes::Mapping> mapping = requested_mapping(args, "new", context);
  if (!mapping) return kFailure;
  codes::UnicodeCodes codes(*mapping);
  std::optional<fontmake::CodeSpace> space = requested_codes(args, "new", codes, context);
  if (!space) return kFailure;
  const glyphs::GlyphKind kind = space->coding == fontmake::Coding::single_byte
                                     ? glyphs::GlyphKind::single_byte
                                     : glyphs::GlyphKind::double_byte;
  // Nothing is lost in the casts, as parse_size has limited both to 1 to 255.
  const auto w8 = static_cast<uint8_t>(width), h8 = static_cast<uint8_t>(height);

  Sources sources;
  size_t jis_roman = 0;  // fonts passed over: JIS-Roman draws no ASCII
  // The drawers work on faces that belong to the driver, so the driver is kept in sources.fonts
  // for as long as they are used.
  auto add_driver = [&](std::unique_ptr<glyphs::Fonts> driver) {
    for (const glyphs::Fonts::Candidate& c : driver->candidates(kind, w8, h8)) {
      // JIS-Roman has a yen sign at 5Ch where ASCII has a backslash. The count lets the message
      // below explain why no font was left.
      if (space->ascii && c.jis_roman) {
        ++jis_roman;
        continue;
      }
      sources.drawers.push_back(fontmake::driver_drawer(*c.face, c.path));
    }
    sources.fonts.push_back(std::move(driver));
  };
  std::vector<std::string> fonts = args.all("font");
  if (fonts.empty()) {
    // getenv gives null when the variable is unset, and a std::string must not be made from null.
    const char* list = std::getenv("KDJ_FONTS");
    add_driver(std::make_unique<glyphs::Fonts>(std::string(list ? list : ""), "kdj-font"));
  }
  for (const std::string& path : fonts) {
    size_t before = sources.drawers.size();
    add_driver(std::make_unique<glyphs::Fonts>(std::vector<std::string>{path}, "kdj-font"));
    // The driver offered a usable face at this cell size, so the file need not be opened as a
    // bitmap face.
    if (sources.drawers.size() > before) continue;
    // A bitmap font of another size is placed on the cell by its baseline.
    bool scalable = false;
    std::unique_ptr<LoadedFace> face = open_face(path, "", scalable, codes, std::nullopt, context);
    // The driver has already been asked and gave nothing to draw with, so a scalable font is of no
    // use here.
    if (scalable) {
      context.complain(path,
                       std::string("has no ") +
                           (kind == glyphs::GlyphKind::single_byte ? "half-width" : "full-width") +
                           " glyphs to draw");
      return kFailure;
    }
    if (!face) return kFailure;
    const fontmake::BitmapFace& f = face->face.face;
    if (space->ascii && f.registry.starts_with("JISX0201")) {
      ++jis_roman;
      continue;
    }
    sources.drawers.push_back(fontmake::face_drawer(
        face->face, fontmake::natural_placement(f, width, height),
        path + " (" + std::to_string(f.pixel_size) + " dots high, placed on the cell)"));
    // Moving the pointer leaves the LoadedFace where it is, so the drawer made from it above stays
    // valid.
    sources.faces.push_back(std::move(face));
  }
  // This must come before the resize(1) below, which would turn an empty list into one null
  // drawer.
  if (sources.drawers.empty()) {
    context.complain("", "new: no font offers " + std::to_string(width) + "x" +
                             std::to_string(height) + " glyphs" +
                             (jis_roman ? " but JIS X 0201 ones, whose 5Ch is a yen sign" : "") +
                             "; name one with --font");
    return kFailure;
  }
  // With --no-fallback the first font alone draws; the codes it lacks are listed as blank.
  if (args.has("no-fallback")) sources.drawers.resize(1);
  sources.fallback = !args.has("no-fallback");
  std::string name = args.has("name") ? args.get("name") : default_name(args.get("output"));
  return make_and_write(name, width, height, *space, sources, args, context);
}

}  // namespace fonttool
