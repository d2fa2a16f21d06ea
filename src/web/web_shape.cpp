// The shape of a font file, through the FONTX2 library, for the page to tell what a file is
// before the program opens it. The result is a buffer the page frees: a status byte (0) and
// the shape as JSON.
#include <emscripten.h>

#include "fontx/reader.h"
#include "json/json.h"
#include "web/web_results.h"

namespace {

std::string shape_json(const fontx::Reading& r) {
  const fontx::Fault* error = r.first(fontx::Severity::error);
  std::string shapes = "[";
  for (const fontx::Shape& s : r.shapes)
    shapes += (shapes.size() > 1 ? "," : "") +
              json::Object()
                  .field("width", s.width)
                  .field("height", s.height)
                  .field("double_byte", s.code_type == fontx::CodeType::double_byte)
                  .str();
  json::Object o;
  o.field("length", r.size).field("has_signature", r.has_signature);
  o.field("has_header", r.has_header).field("width", r.width).field("height", r.height);
  o.field("code_type", r.code_type_byte).field("double_byte", r.double_byte());
  o.field("blocks", static_cast<uint64_t>(r.block_count));
  o.field("stored_count", r.stored_count);
  o.field("table_entries", static_cast<uint64_t>(r.table.size()));
  o.field("expected_size", r.expected_size);
  o.field("glyphs", static_cast<uint64_t>(r.glyph_count));
  o.field("editor_max", fontx::kEditorMaxSize).field("editor_big_max", fontx::kEditorBigMaxSize);
  o.field("error", error ? error->message : "");
  o.field("error_kind", error ? fontx::fault_name(error->kind) : "");
  o.raw("shapes", shapes + "]");
  return o.str();
}

}  // namespace

extern "C" {

// The shape of a font file as JSON: what the header says, and the first error found.
EMSCRIPTEN_KEEPALIVE uint8_t* kdj_font_shape(const uint8_t* data, int length, int* size) {
  fontx::MemorySource source(web::bytes_of(data, length));
  return web::done(shape_json(fontx::read(source)), size);
}

}  // extern "C"
