// render: a text drawn in a font, as a PNG; the characters the font lacks listed.
#include <ostream>

#include "codes/unicode.h"
#include "codes/utf8.h"
#include "fonttool/tool.h"
#include "fontx/charset.h"
#include "fontx/png_sheet.h"
#include "fontx/text_drawing.h"

namespace fonttool {

namespace {

// The text of TEXT and of each --text file, in order; false after complaining.
bool text_of(const Args& args, std::string& text, const Context& context) {
  // files[0] is the font, so TEXT is the second argument. It may be absent when --text is given.
  if (args.files.size() > 1) text = args.files[1];
  for (const std::string& path : args.all("text")) {
    result::Result<std::unique_ptr<InputFile>, FileError> file = open_input(path);
    std::string more;
    // The size is tested before the reading, so a larger file is never loaded. Exactly 16 MiB is
    // still accepted.
    if (!file || (*file)->size() > (uint64_t{16} << 20) || !(*file)->read_all(more)) {
      context.complain(path, file ? "cannot be read (texts up to 16 MiB)" : file.message());
      return false;
    }
    // Keeps each file from running on in the last line of what came before: "AB" and "CD" become
    // two lines, not "ABCD".
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += more;
  }
  return true;
}

std::string character_name(uint32_t point) {
  const std::string code = "U+" + hex4(point);
  // Control characters and the space show nothing useful and could disturb a terminal, so they are
  // named by code alone. The letter A is shown with its code in brackets.
  if (point <= 0x20 || (point >= 0x7F && point < 0xA0)) return code;
  return codes::utf8_of(point) + " (" + code + ")";
}

}  // namespace

// All arguments and texts are checked before the font is opened, and the picture's size before
// anything is drawn. Characters the font lacks do not prevent the picture; they change the exit
// status to kWarnings.
int render_command(const Args& args, Context& context) {
  if (args.files.size() > 2 || !args.has("output") || (args.files.size() < 2 && !args.has("text")))
    return usage_error("render", "needs FONT, TEXT or --text FILE, and -o OUT.png", context);
  int scale = 1;
  const std::string scale_text = args.get("scale", "1");
  // The tests before stoi make sure it gets one or two digits, so it cannot throw. "100" fails by
  // its length, "0" and "65" by their value, and "08" counts as 8.
  if (scale_text.empty() || scale_text.size() > 2 ||
      scale_text.find_first_not_of("0123456789") != std::string::npos ||
      (scale = std::stoi(scale_text)) < 1 || scale > 64) {
    context.complain("", "render: --scale must be 1 to 64");
    return kFailure;
  }
  std::optional<codes::Charset> given;
  if (!requested_charset(args, "render", context, given)) return kFailure;
  std::string text;
  if (!text_of(args, text, context)) return kFailure;
  std::optional<Input> input = open_font(args.files[0], context);
  if (!input) return kFailure;
  if (!input->reading.holds_glyphs()) {
    context.complain(input->path, "holds no glyphs to draw (kdj-font check tells why)");
    return kFailure;
  }
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(input->reading, *input->source);
  if (!font) {
    context.complain(input->path, "holds no glyphs to draw (kdj-font check tells why)");
    return kFailure;
  }
  const std::vector<std::vector<uint32_t>> lines = fontx::text_lines(text);
  // Starts at 1 so that a text of empty lines still gets a picture one cell wide.
  size_t columns = 1;
  for (const auto& line : lines) columns = std::max(columns, line.size());
  // Widened to 64 bits before multiplying: 10 columns of a 16-dot font at scale 2 give 320 pixels,
  // and a very long line cannot overflow. Testing both sides first also bounds their product.
  const int64_t width = static_cast<int64_t>(columns) * font->width * scale;
  const int64_t height = static_cast<int64_t>(lines.size()) * font->height * scale;
  if (width > fontx::kMaxSheetSide || height > fontx::kMaxSheetSide ||
      width * height > fontx::kMaxSheetPixels) {
    context.complain(input->path, "the picture of the text would be too large (" +
                                      std::to_string(width) + " x " + std::to_string(height) +
                                      " pixels)");
    return kFailure;
  }
  codes::UnicodeCodes codes;
  const std::optional<codes::SingleByteCodes> charset =
      fontx::text_charset(*font, input->path, given);
  // The charset is passed as a pointer into the optional above, null when there is none.
  fontx::DrawnText drawn = fontx::draw_text(*font, input->reading.unicode_codes, codes, lines,
                                            charset ? &*charset : nullptr);
  fontx::SheetImage image = fontx::image_of(std::move(drawn.canvas), scale, args.has("invert"));
  image.texts = {{"Software", "kdj-font"}};
  result::Result<std::string, fontx::SheetError> png = fontx::png_of(image);
  if (!png) {
    context.complain(args.get("output"), png.message());
    return kFailure;
  }
  // The picture is written before the missing characters are listed, so a failed write does not
  // bring out that list.
  if (!write_file(args.get("output"), *png, args.has("force"), context)) return kFailure;
  if (!drawn.missing.empty()) {
    std::string list;
    for (uint32_t point : drawn.missing) list += (list.empty() ? "" : ", ") + character_name(point);
    context.complain(input->path, fontx::count_of(drawn.missing.size(), "character", "characters") +
                                      " not in the font, drawn as empty boxes: " + list);
  }
  context.out << shown_name(output_name(args.get("output"))) << ": " << image.width << " x "
              << image.height << " pixels, " << fontx::count_of(lines.size(), "line", "lines")
              << " in " << shown_name(input->path) << "\n";
  return drawn.missing.empty() ? kSuccess : kWarnings;
}

}  // namespace fonttool
