// The page's tools, a module of their own that the page loads when a tool is first used:
// kdj-font's check report, the exports, a preview of text in a font, and new fonts, through
// the FONTX2 library (a PNG sheet as its pixels and texts, which the page encodes). Results as
// web_results.h gives them.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>

#include "codes/unicode.h"
#include "codes/utf8.h"
#include "fontmake/code_space.h"
#include "fonttool/check_report.h"
#include "fonttool/repair_report.h"
#include "fontx/bdf.h"
#include "fontx/c_header.h"
#include "fontx/charset.h"
#include "fontx/png_sheet.h"
#include "fontx/reader.h"
#include "fontx/repair.h"
#include "fontx/text_drawing.h"
#include "fontx/writer.h"
#include "json/json.h"
#include "web/web_results.h"

namespace {

using web::bytes_of;
using web::done;
using web::refused;

std::string base_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The preview of a text in the font: the facts and the characters the font lacks as JSON, a
// line feed, and the dots as kdj-font render draws them (rows of (width + 7) / 8 bytes, bit 7
// the leftmost dot, 1 lit).
std::string preview(const fontx::Font& font, const std::string& name, bool unicode_codes,
                    const std::string& utf8) {
  codes::UnicodeCodes codes;
  const std::optional<codes::SingleByteCodes> charset =
      fontx::text_charset(font, name, std::nullopt);
  fontx::DrawnText drawn = fontx::draw_text(font, unicode_codes, codes, fontx::text_lines(utf8),
                                            charset ? &*charset : nullptr);
  std::string missing = "[";
  for (uint32_t point : drawn.missing)
    missing += (missing.size() > 1 ? "," : "") + json::quoted(codes::utf8_of(point));
  std::string out = json::Object()
                        .field("width", drawn.canvas.width)
                        .field("height", drawn.canvas.height)
                        .field("stride", static_cast<uint64_t>(drawn.canvas.stride))
                        .raw("missing", missing + "]")
                        .str();
  out += '\n';
  out.append(reinterpret_cast<const char*>(drawn.canvas.bits.data()),
             drawn.canvas.stride * static_cast<size_t>(drawn.canvas.height));
  return out;
}

}  // namespace

extern "C" {

// kdj-font check's report of the file `name`.
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_check(const char* name, const uint8_t* data, int length,
                                        int* size) {
  fontx::MemorySource source(bytes_of(data, length));
  std::ostringstream out;
  const fontx::Reading r = fonttool::checked(source, nullptr);
  const std::optional<fontx::CharsetChoice> charset =
      fonttool::charset_choice(r, source, name, std::nullopt);
  fonttool::text_report(name, r, out, charset ? &*charset : nullptr);
  return done(out.str(), size);
}

// kdj-font export's file of the font `name` in a format ("bdf", "c"), as kdj-font
// makes it with no options but the output's name.
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_export(const char* name, const uint8_t* data, int length,
                                         const char* format, int* size) {
  const std::string_view bytes = bytes_of(data, length);
  fontx::MemorySource source(bytes);
  const fontx::Reading r = fontx::read(source);
  const std::string kind = format;
  if (!r.holds_glyphs()) {
    const fontx::Fault* error = r.first(fontx::Severity::error);
    return refused("cannot export: " + (error ? error->message : std::string("holds no glyphs")),
                   size);
  }
  if (kind == "c") {
    if (r.has(fontx::Severity::error))
      return refused(
          "has faults (Check lists them); Repair makes a sound copy, as kdj-font repair does, "
          "to open and export",
          size);
    fontx::CHeaderOptions options;
    options.source = base_name(name);
    options.name = fontx::c_identifier(options.source);
    fontx::CHeaderFacts facts{r.name,           r.width,       r.height,
                              r.code_type_byte, r.block_count, r.glyph_count};
    return done(fontx::c_header(bytes, facts, options), size);
  }
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, source);
  if (!font) return refused("cannot be read", size);
  if (kind == "bdf") {
    fontx::BdfOptions options;
    options.unicode_codes = r.unicode_codes;
    if (!font->double_byte())
      options.charset = fontx::choose_charset(*font, name, std::nullopt).charset;
    if (options.descent > font->height) return refused("is too small for a BDF descent of 2", size);
    return done(fontx::write_bdf(*font, options).text, size);
  }
  return refused("the format is bdf or c", size);
}

// kdj-font repair's sound copy of the font `name`, written as `output`, with no options and no
// driver fonts to weigh a missing block's glyphs against: what kdj-font says of it (as JSON:
// "report", and "written" false where there is nothing to repair), a line feed, and the file.
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_repair(const char* name, const uint8_t* data, int length,
                                         const char* output, int* size) {
  fontx::MemorySource source(bytes_of(data, length));
  const fontx::Reading r = fontx::read(source);
  result::Result<fontx::Repaired, fontx::RepairError> repaired = fontx::repair(r, source);
  if (!repaired) return refused("cannot be repaired: " + repaired.message(), size);
  if (!repaired->needed)
    return done(
        json::Object()
                .field("report", std::string(name) + ": nothing to repair; nothing written\n")
                .field("written", false)
                .str() +
            "\n",
        size);
  result::Result<std::string, fontx::WriteError> file = fontx::encode(repaired->font);
  if (!file) return refused("cannot be repaired: " + file.message(), size);
  return done(json::Object()
                      .field("report", fonttool::repair_report(name, *repaired, output))
                      .field("written", true)
                      .str() +
                  "\n" + *file,
              size);
}

// kdj-font export's PNG sheet of a font, before it is encoded: scale 1 to 64, lit dots white on
// black when `invert`, and code labels drawn with the glyphs of the single-byte FONTX2 font
// `labels` (none: no labels). The result: the image's facts and texts as JSON, a line feed, and
// then the pixel row of each row of dots (`stride` bytes each, for `scale` rows of the PNG).
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_sheet(const uint8_t* data, int length, int scale, int invert,
                                        const uint8_t* labels_data, int labels_length, int* size) {
  fontx::MemorySource source(bytes_of(data, length));
  const fontx::Reading r = fontx::read(source);
  if (!r.holds_glyphs()) {
    const fontx::Fault* error = r.first(fontx::Severity::error);
    return refused("cannot export: " + (error ? error->message : std::string("holds no glyphs")),
                   size);
  }
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, source);
  if (!font) return refused("cannot be read", size);
  fontx::SheetOptions options;
  options.scale = scale;
  options.invert = invert != 0;
  options.unicode_codes = r.unicode_codes;
  fontx::MemorySource labels_source(bytes_of(labels_data, labels_length));
  std::optional<fontx::Font> label_glyphs;
  fontx::LabelFont labels;
  if (labels_length > 0) {
    result::Result<fontx::Font, fontx::LoadError> loaded =
        fontx::load(fontx::read(labels_source), labels_source);
    if (loaded) label_glyphs = *std::move(loaded);
    if (!label_glyphs || label_glyphs->double_byte())
      return refused("the labels' glyphs cannot be read", size);
    labels.width = label_glyphs->width;
    labels.height = label_glyphs->height;
    labels.glyph = [&](char c) {
      return std::string(label_glyphs->glyph_of(static_cast<uint8_t>(c)));
    };
    options.labels = &labels;
  }
  fontx::SheetReport report;
  result::Result<fontx::SheetImage, fontx::SheetError> image =
      fontx::sheet_image(*font, options, &report);
  if (!image) return refused(image.message(), size);
  std::string texts = "[";
  for (const auto& [keyword, text] : image->texts)
    texts += (texts.size() > 1 ? "," : "") +
             json::Object().field("keyword", keyword).field("text", text).str();
  // What kdj-font says of the sheet, and of what it cannot show.
  const std::string what =
      "a " + std::to_string(report.width) + " x " + std::to_string(report.height) + " PNG sheet, " +
      fontx::count_of(font->glyph_count() - report.left_out.size(), "glyph", "glyphs");
  std::string notes = "[";
  auto note = [&](const std::string& text) {
    notes += (notes.size() > 1 ? "," : "") + json::quoted(text);
  };
  if (!report.left_out.empty())
    note("Left out " + fontx::count_of(report.left_out.size(), "code", "codes") +
         " with no place on the sheet.");
  if (report.padding_dots)
    note(fontx::count_of(report.padding_dots, "glyph has", "glyphs have") +
         " dots past the width, which a sheet cannot show.");
  if (r.has(fontx::Severity::error))
    note("The font has faults (Check lists them): the sheet shows the glyphs it holds.");
  std::string out = json::Object()
                        .field("width", static_cast<uint64_t>(image->width))
                        .field("height", static_cast<uint64_t>(image->height))
                        .field("scale", image->scale)
                        .field("stride", static_cast<uint64_t>(image->stride()))
                        .field("rows", image->dot_height)
                        .raw("texts", texts + "]")
                        .field("what", what)
                        .raw("notes", notes + "]")
                        .str();
  out += '\n';
  const size_t head = out.size();
  out.resize(head + image->stride() * static_cast<size_t>(image->dot_height));
  for (int y = 0; y < image->dot_height; ++y)
    image->row(y, reinterpret_cast<uint8_t*>(out.data() + head + y * image->stride()));
  return done(out, size);
}

// A UTF-8 text drawn in the font, as kdj-font render draws it (see preview).
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_preview(const char* name, const uint8_t* data, int length,
                                          const char* text, int* size) {
  fontx::MemorySource source(bytes_of(data, length));
  const fontx::Reading r = fontx::read(source);
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, source);
  if (!font) return refused("holds no glyphs", size);
  return done(preview(*font, name, r.unicode_codes, text), size);
}

// A new font of width x height dots with the codes of `codes` (kdj-font new's --codes), named
// `name`; each glyph from the FONTX2 font `source` (the page's driver font of the size, or
// none: blank glyphs).
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_new_font(int width, int height, const char* codes,
                                           const char* name, const uint8_t* source_data,
                                           int source_length, int* size) {
  codes::UnicodeCodes unicode;
  fontmake::CodeRequest request;
  request.spec = codes;
  result::Result<fontmake::CodeSpace, fontmake::CodeError> parsed =
      fontmake::parse_codes(request, unicode);
  if (!parsed) return refused(parsed.message(), size);
  const fontmake::CodeSpace& space = *parsed;
  std::optional<fontx::Font> from;
  if (source_length > 0) {
    fontx::MemorySource source(bytes_of(source_data, source_length));
    result::Result<fontx::Font, fontx::LoadError> loaded = fontx::load(fontx::read(source), source);
    if (loaded && loaded->width == width && loaded->height == height) from = *std::move(loaded);
  }
  const size_t glyph_size = fontx::glyph_size(width, height);
  auto glyph = [&](uint16_t code) {
    std::string g = from ? std::string(from->glyph_of(code)) : std::string();
    g.resize(glyph_size, '\0');
    return g;
  };
  fontx::Font font;
  if (space.coding == fontmake::Coding::single_byte) {
    font.name = fontx::name_field(name);
    font.width = width;
    font.height = height;
    font.glyphs.assign(fontx::kSingleByteGlyphs * glyph_size, '\0');
    for (const fontmake::Wanted& w : space.wanted)
      font.glyphs.replace(w.code * glyph_size, glyph_size, glyph(w.code));
  } else {
    std::vector<uint16_t> ascending;
    std::string glyphs;
    for (const fontmake::Wanted& w : space.wanted) {
      ascending.push_back(w.code);
      glyphs += glyph(w.code);
    }
    font = fontx::build_double_byte(name, width, height, ascending, glyphs).font;
  }
  result::Result<std::string, fontx::WriteError> file = fontx::encode(font);
  if (!file) return refused(file.message(), size);
  return done(*file, size);
}

}  // extern "C"
