// repair: a sound FONTX2 file from a faulty one, keeping every glyph it holds.
#include <ostream>

#include "fonttool/tool.h"
#include "fontx/repair.h"
#include "fontx/writer.h"

namespace fonttool {

int repair_command(const Args& args, Context& context) {
  if (args.files.size() != 1 || !args.has("output")) {
    context.complain("", "repair: usage: kdj-font repair FILE -o OUT");
    return kFailure;
  }
  const std::string& path = args.files[0];
  std::optional<Input> input = open_font(path, context);
  if (!input) return kFailure;
  const fontx::Reading& r = input->reading;
  fontx::Repaired repaired = fontx::repair(r, *input->source);
  if (!repaired.font) {
    const fontx::Fault* error = r.first(fontx::Severity::error);
    context.complain(path, "cannot be repaired: " + (error ? error->message : "it holds no glyph"));
    return kFailure;
  }
  if (!repaired.needed) {
    context.out << path << ": nothing to repair; nothing written\n";
    return kSuccess;
  }
  std::string why;
  std::optional<std::string> bytes = fontx::encode(*repaired.font, &why);
  if (!bytes) {
    context.complain(path, "cannot be repaired: " + why);
    return kFailure;
  }
  const std::string output = args.get("output");
  if (!write_file(output, *bytes, args.has("force"), context)) return kFailure;
  for (const std::string& change : repaired.changes) context.out << path << ": " << change << "\n";
  context.out << path << ": wrote " << output << " (" << repaired.font->glyph_count() << " glyphs";
  if (repaired.font->double_byte())
    context.out << ", " << repaired.font->blocks.size() << " blocks";
  context.out << ")\n";
  return kSuccess;
}

}  // namespace fonttool
