// convert: a FONTX2 font from fonts of other formats (BDF, PCF, TrueType/OpenType, raw, PNG
// sheets) or from FONTX2 files: re-coded, cut to a subset or merged, the first file that holds
// a code winning.
#include <algorithm>
#include <map>
#include <ostream>

#include "codes/unicode.h"
#include "fontmake/drawing.h"
#include "fonttool/making.h"

namespace fonttool {

namespace {

// Each source in order: its path and its face, or nullptr for a scalable font drawn at the size.
using Inputs = std::vector<std::pair<std::string, LoadedFace*>>;

// Opens every source file, its face kept in `sources`; false after complaining.
bool open_sources(const Args& args, codes::UnicodeCodes& codes, Sources& sources, Inputs& inputs,
                  const Context& context) {
  std::optional<codes::Charset> charset;
  if (!requested_charset(args, "convert", context, charset)) return false;
  for (const std::string& path : args.files) {
    bool scalable = false;
    std::unique_ptr<LoadedFace> face =
        open_face(path, args.get("raw"), scalable, codes, charset, context);
    if (!face && !scalable) return false;
    if (face && face->face.unencoded)
      context.out << path << ": " << face->face.unencoded << " glyphs with no code of "
                  << fontmake::charset_label(face->face.face) << " left out\n";
    inputs.emplace_back(path, face.get());
    if (face) sources.faces.push_back(std::move(face));
  }
  return true;
}

// Every code the fonts hold, in the first font's coding.
fontmake::CodeSpace held_codes(const Args& args, const Sources& sources, const Context& context) {
  fontmake::CodeSpace space;
  space.coding = fontmake::natural_coding(sources.faces.front()->face, args.has("unicode"));
  std::map<uint16_t, fontmake::Wanted> all;
  for (const auto& face : sources.faces) {
    std::vector<fontmake::Wanted> held = fontmake::face_codes(face->face, space.coding);
    for (const fontmake::Wanted& w : held) all.emplace(w.code, w);
    if (size_t lost = face->face.keys.size() - std::min(face->face.keys.size(), held.size()))
      context.out << face->path << ": " << lost << " glyphs have no code in a "
                  << coding_name(space.coding) << " font and are left out"
                  << (face->face.native == fontmake::Coding::unicode ? " (--unicode keeps them)"
                                                                     : "")
                  << "\n";
  }
  for (const auto& [code, w] : all) space.wanted.push_back(w);
  return space;
}

// The codes --codes and --text name, else every code the fonts hold; nullopt after
// complaining.
std::optional<fontmake::CodeSpace> wanted_codes(const Args& args, codes::UnicodeCodes& codes,
                                                const Sources& sources, const Context& context) {
  if (args.has("codes") || args.has("text"))
    return requested_codes(args, "convert", codes, context);
  if (!sources.faces.empty()) return held_codes(args, sources, context);
  context.complain("", "convert: a scalable font needs --codes (and --size)");
  return std::nullopt;
}

// The cell of --size, else the fonts' own, which must be one; false after complaining.
bool cell_size(const Args& args, const Sources& sources, const fontmake::CodeSpace& space,
               int& width, int& height, const Context& context) {
  if (args.has("size")) return true;  // parsed before the fonts were opened
  if (sources.faces.empty()) {
    context.complain("", "convert: a scalable font needs --size");
    return false;
  }
  const LoadedFace* first = sources.faces.front().get();
  fontmake::natural_cell(first->face, space.wanted, width, height);
  for (const auto& face : sources.faces) {
    int w = 0, h = 0;
    fontmake::natural_cell(face->face, fontmake::face_codes(face->face, face->face.native), w, h);
    if (face.get() == first || (w == width && h == height)) continue;
    context.complain("", "convert: " + shown_name(first->path) + " is " + std::to_string(width) +
                             "x" + std::to_string(height) + " and " + shown_name(face->path) + " " +
                             std::to_string(w) + "x" + std::to_string(h) +
                             "; give the cell with --size (glyphs larger are cut at its edge)");
    return false;
  }
  if (width < 1 || width > 255 || height < 1 || height > 255) {
    context.complain(first->path, "its glyphs are " + std::to_string(width) + "x" +
                                      std::to_string(height) + " dots; give the cell with --size");
    return false;
  }
  return true;
}

// A drawer for each source in order: faces placed on the cell, scalable fonts through the font
// driver at the cell's size; false after complaining.
bool add_drawers(const Inputs& inputs, fontmake::Coding coding, int width, int height,
                 Sources& sources, const Context& context) {
  const glyphs::GlyphKind kind = coding == fontmake::Coding::single_byte
                                     ? glyphs::GlyphKind::single_byte
                                     : glyphs::GlyphKind::double_byte;
  for (const auto& [path, face] : inputs) {
    if (face) {
      sources.drawers.push_back(fontmake::face_drawer(
          face->face, fontmake::natural_placement(face->face.face, width, height), path));
      continue;
    }
    auto driver = std::make_unique<glyphs::Fonts>(std::vector<std::string>{path}, "kdj-font");
    auto found =
        driver->candidates(kind, static_cast<uint8_t>(width), static_cast<uint8_t>(height));
    if (found.empty()) {
      context.complain(path,
                       std::string("has no ") +
                           (kind == glyphs::GlyphKind::single_byte ? "half-width" : "full-width") +
                           " glyphs to draw");
      return false;
    }
    sources.drawers.push_back(fontmake::driver_drawer(*found.front().face, path));
    sources.fonts.push_back(std::move(driver));
  }
  return true;
}

}  // namespace

int convert_command(const Args& args, Context& context) {
  if (!args.has("output")) return usage_error("convert", "needs -o OUT", context);
  int width = 0, height = 0;
  if (args.has("size") && !parse_size(args.get("size"), width, height)) {
    context.complain("", "convert: --size takes WxH, 1 to 255 dots each way (16x16, 8x16)");
    return kFailure;
  }
  std::optional<codes::Mapping> mapping = requested_mapping(args, "convert", context);
  if (!mapping) return kFailure;
  codes::UnicodeCodes codes(*mapping);

  Sources sources;
  Inputs inputs;
  if (!open_sources(args, codes, sources, inputs, context)) return kFailure;
  const LoadedFace* first = sources.faces.empty() ? nullptr : sources.faces.front().get();
  std::optional<fontmake::CodeSpace> space = wanted_codes(args, codes, sources, context);
  if (!space || !cell_size(args, sources, *space, width, height, context) ||
      !add_drawers(inputs, space->coding, width, height, sources, context))
    return kFailure;

  std::string name = args.get("name");
  if (name.empty())
    name = first && !first->face.face.family.empty() ? first->face.face.family
                                                     : default_name(args.get("output"));
  return make_and_write(name, width, height, *space, sources, args, context);
}

}  // namespace fonttool
