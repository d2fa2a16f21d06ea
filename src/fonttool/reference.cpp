/*
 * Looks up glyph patterns by Unicode code point in at most two faces, one double-byte and one
 * single-byte, chosen once at construction. Each lookup tries the character codes first and then
 * the faces' own Unicode tables, and gives the pattern with the size of the face that drew it,
 * which may differ from the size asked for.
 */
#include "fonttool/reference.h"

#include <utility>

#include "codes/sjis.h"
#include "fontmake/code_space.h"
#include "glyphs/fonts.h"

namespace fonttool {

DriverReference::DriverReference(const std::string& font_list, int width, int height)
    : fonts_(std::make_unique<glyphs::Fonts>(font_list, "kdj-font")) {
  // Set before the searches below, so that their warnings are dropped as well.
  fonts_->on_warning([](const std::string&) {});  // the fonts are only compared with
  double_ = find(true, width, height);
  single_ = find(false, width, height);
}

// Defined here because the header only declares glyphs::Fonts, and unique_ptr needs the full type
// to delete it.
DriverReference::~DriverReference() = default;

DriverReference::Face DriverReference::find(bool double_byte, int width, int height) {
  const glyphs::GlyphKind kind =
      double_byte ? glyphs::GlyphKind::double_byte : glyphs::GlyphKind::single_byte;
  // The font's own cell first, then the cells bitmap fonts commonly have.
  const std::pair<int, int> own = {width, height};
  const std::pair<int, int> double_cells[] = {own, {16, 16}, {24, 24}, {14, 14}, {12, 12}, {8, 8}};
  const std::pair<int, int> single_cells[] = {own, {8, 16}, {8, 8}, {6, 12}, {12, 24}, {8, 14}};
  // Both arrays must have the same length, or the conditional has no common array type to loop
  // over.
  for (auto [w, h] : double_byte ? double_cells : single_cells) {
    // Needed for the font's own cell: a width of 256 would become 0 in the cast to uint8_t.
    if (w < 1 || w > 255 || h < 1 || h > 255) continue;
    auto found = fonts_->candidates(kind, static_cast<uint8_t>(w), static_cast<uint8_t>(h));
    if (!found.empty()) return {found.front().face, found.front().path};
  }
  return {};
}

bool DriverReference::glyph(uint32_t point, std::string& pattern, int& width, int& height) {
  auto take = [&](const Face& face, auto read) {
    if (!face.face) return false;
    width = face.face->width();
    height = face.face->height();
    // Rows are padded to whole bytes: 12x24 takes 2 bytes a row, 48 in all. The outputs are
    // overwritten even when the read then fails, so they count only after true.
    pattern.assign(static_cast<size_t>((width + 7) / 8) * static_cast<size_t>(height), '\0');
    return read(face.face, reinterpret_cast<uint8_t*>(pattern.data()));
  };
  // A code of 0 means that the point has none, and the next way is tried.
  if (uint8_t code = codes::single_byte_code(point))
    if (take(single_, [&](glyphs::Face* f, uint8_t* out) { return f->read(code, out); }))
      return true;
  if (uint16_t sjis = codes_.to_sjis(point))
    if (take(double_, [&](glyphs::Face* f, uint8_t* out) { return f->read(sjis, out); }))
      return true;
  if (take(double_, [&](glyphs::Face* f, uint8_t* out) { return f->read_unicode(point, out); }))
    return true;
  // A font coded in Unicode (ISO 10646) at a half-width cell draws every code point it has.
  return take(single_, [&](glyphs::Face* f, uint8_t* out) { return f->read_unicode(point, out); });
}

std::string DriverReference::name() const {
  std::string text = double_.path.empty() ? single_.path : double_.path;
  if (!single_.path.empty() && !double_.path.empty() && single_.path != double_.path)
    text += " and " + single_.path;
  return text.empty() ? "no font" : text;
}

}  // namespace fonttool
