// export: BDF, a PNG sheet, or a C header.
#include <cstdlib>
#include <ostream>

#include "codes/ascii.h"
#include "codes/unicode.h"
#include "fonttool/labels.h"
#include "fonttool/tool.h"
#include "fontx/bdf.h"
#include "fontx/c_header.h"
#include "fontx/charset.h"
#include "fontx/png_sheet.h"
#include "fontx/text_formats.h"
#include "paths/paths.h"

namespace fonttool {

namespace {

// The format an option or the output's extension names, or "".
std::string format_of(const Args& args) {
  // An explicit --format wins over the extension and is only lowercased: "BDF" becomes "bdf". The
  // h and c extensions both map to "c" further down, but that mapping applies to the output's name
  // alone.
  if (args.has("format")) return codes::lower(args.get("format"));
  // Only the last component of the path is searched, so a dot in a folder's name is not taken for
  // an extension.
  std::string out = paths::name_of(args.get("output"));
  size_t dot = out.rfind('.');
  // An output such as "-" has no dot, so the result is empty and export_command refuses it unless
  // --format is given.
  if (dot == std::string::npos) return "";
  std::string ext = codes::lower(out.substr(dot + 1));
  if (ext == "h" || ext == "c") return "c";
  return ext;
}

// A whole number from `min` to `max`, or nullopt.
std::optional<int> number(const std::string& text, int min, int max) {
  // Six digits at most keep the value at or below 999999, so the multiplication below cannot
  // overflow an int. Leading zeros count towards the six: "0000001" is refused.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    // A sign, a space or a decimal point ends the parse, so "-1" and "2.5" give nullopt. "12" runs
    // 0, 1, 12.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

// C arrays are made of files up to this length: a compiler takes them, a microcontroller's
// flash holds them.
constexpr uint64_t kMaxCArrayFile = uint64_t{64} << 20;

// Callers pass their list unconditionally; an empty one prints nothing. `why` is placed straight
// after the count, so it must read as the rest of that sentence.
void report_left_out(const std::string& path, const std::vector<uint16_t>& codes, const char* why,
                     const Context& context) {
  if (codes.empty()) return;
  context.complain(path, "left out " + fontx::count_of(codes.size(), "code", "codes") + " " + why +
                             " (" + code_list(codes) + ")");
}

// `glyphs` counts the affected glyphs, not the dots, and zero prints nothing. This is a notice
// only: the export goes on without those dots.
void report_padding_dots(const std::string& path, size_t glyphs, const char* format,
                         const Context& context) {
  if (!glyphs) return;
  context.complain(path, fontx::count_of(glyphs, "glyph has", "glyphs have") +
                             " dots past the width, in the padding bits of a row, which " + format +
                             " cannot show; dropped");
}

// The one line that ends an export: "FILE: wrote OUT (what)", on standard error, so that it
// stays apart from an output written to standard output.
void summary(const Input& input, const Args& args, const std::string& what,
             const Context& context) {
  if (context.quiet) return;
  context.err << shown_name(input.path) << ": wrote " << shown_name(output_name(args.get("output")))
              << " (" << what << ")\n";
}

// Embeds the file's bytes unchanged instead of decoding its glyphs. A fault would therefore be
// carried into the array, which is why any error stops the export here, while export_glyphs only
// reports it and goes on.
int export_c(const Input& input, const Args& args, const Context& context) {
  const fontx::Reading& r = input.reading;
  if (r.has(fontx::Severity::error)) {
    context.complain(input.path,
                     "has faults (kdj-font check lists them); kdj-font repair makes a sound copy "
                     "to export");
    return kFailure;
  }
  // The size is tested before read_all, which allocates the whole length at once. The limit is 64
  // << 20 = 67108864 bytes, and a file of exactly that size still passes.
  if (input.source->size() > kMaxCArrayFile) {
    context.complain(input.path, "is " + std::to_string(input.source->size()) +
                                     " bytes; C arrays are made of files up to 64 MiB");
    return kFailure;
  }
  std::string bytes;
  if (!input.source->read_all(bytes)) {
    context.complain(input.path, "cannot be read");
    return kFailure;
  }
  fontx::CHeaderOptions options;
  options.source = paths::name_of(input.path);
  // A name given with --name is used as typed, while one taken from the file name goes through
  // c_identifier first. Both then pass the same two checks below.
  options.name = args.has("name") ? args.get("name") : fontx::c_identifier(options.source);
  // Tested before the identifier rule because a keyword such as "int" has the spelling of an
  // identifier; this order gives it the more exact message.
  if (fontx::is_c_keyword(options.name)) {
    context.complain("", "export: --name " + options.name + " is a keyword of C or C++");
    return kFailure;
  }
  if (!fontx::is_c_identifier(options.name)) {
    context.complain("", "export: --name must be a C identifier");
    return kFailure;
  }
  options.is_static = args.has("static");
  options.progmem = args.has("progmem");
  // The initialisers are matched by position, so their order must follow the fields of
  // CHeaderFacts. They come from the parsed reading, while the array itself comes from `bytes`.
  fontx::CHeaderFacts facts{r.name,           r.width,       r.height,
                            r.code_type_byte, r.block_count, r.glyph_count};
  if (!write_file(args.get("output"), fontx::c_header(bytes, facts, options), args.has("force"),
                  context))
    return kFailure;
  summary(input, args,
          "a C array " + options.name + " of " + std::to_string(bytes.size()) + " bytes", context);
  return kSuccess;
}

// yaff or Unifont hex: the glyphs as text; false after complaining.
bool export_text(const Input& input, const fontx::Font& font, const std::string& format,
                 const Args& args, std::string& bytes, std::string& what, const Context& context) {
  const fontx::Reading& r = input.reading;
  // Without --map the mapping is cp932. The comparison is exact, so "JIS" in capitals ends as
  // nullopt and is refused.
  std::optional<codes::Mapping> mapping =
      args.get("map", "cp932") == "cp932" ? std::optional(codes::Mapping::cp932)
      : args.get("map") == "jis"          ? std::optional(codes::Mapping::jis0208)
                                          : std::nullopt;
  if (!mapping) {
    context.complain("", "export: --map is cp932 or jis");
    return false;
  }
  // `options` keeps a pointer to this local, so it has to outlive the writer calls below.
  codes::UnicodeCodes codes(*mapping);
  fontx::TextFontOptions options;
  options.unicode_codes = r.unicode_codes;
  options.codes = &codes;
  options.unicode = args.has("unicode");
  fontx::TextFontReport report;
  if (format == "yaff") {
    bytes = fontx::write_yaff(font, options, &report);
  } else {
    // Unlike write_yaff, this writer can refuse a font, so its result is tested before the text is
    // moved out.
    result::Result<std::string, fontx::HexError> hex = fontx::write_hex(font, options, &report);
    if (!hex) {
      context.complain(input.path, hex.message());
      return false;
    }
    bytes = std::move(*hex);
  }
  report_left_out(input.path, report.left_out, "with no Unicode counterpart, or repeating one",
                  context);
  report_padding_dots(input.path, report.padding_dots, format == "yaff" ? "yaff" : "hex", context);
  // The count is what was written, not what the font holds: 200 glyphs with 3 codes left out are
  // reported as 197.
  what = (format == "yaff" ? "yaff, " : "Unifont hex, ") +
         fontx::count_of(font.glyph_count() - report.left_out.size(), "glyph", "glyphs");
  return true;
}

// `given`: the charset --charset names.
int export_glyphs(const Input& input, const std::string& format,
                  std::optional<codes::Charset> given, const Args& args, const Context& context) {
  const fontx::Reading& r = input.reading;
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, *input.source);
  if (!font) {
    context.complain(input.path, "cannot be read");
    return kFailure;
  }
  // Each format branch fills both strings, and the single write_file call comes after them. A
  // branch that fails returns earlier, so the output is not touched.
  std::string bytes, what;
  if (format == "yaff" || format == "hex") {
    if (!export_text(input, *font, format, args, bytes, what, context)) return kFailure;
  } else if (format == "bdf") {
    fontx::BdfOptions options;
    options.unicode = args.has("unicode");
    options.unicode_codes = r.unicode_codes;
    std::string map = args.get("map", "cp932");
    if (map != "cp932" && map != "jis") {
      context.complain("", "export: --map is cp932 or jis");
      return kFailure;
    }
    options.mapping = map == "jis" ? codes::Mapping::jis0208 : codes::Mapping::cp932;
    // The upper bound is the loaded font's height, so this option can only be checked once the
    // font is open. A 16-dot font accepts 0 to 16.
    std::optional<int> descent = number(args.get("descent", "2"), 0, font->height);
    if (!descent) {
      context.complain(
          "", "export: --descent must be 0 to the height (" + std::to_string(font->height) + ")");
      return kFailure;
    }
    options.descent = *descent;
    options.keep_blank = args.has("keep-blank");
    // A charset is chosen for single-byte fonts only; for a double-byte font the field keeps its
    // default and `given` goes unused.
    if (!font->double_byte())
      options.charset = fontx::choose_charset(*font, input.path, given).charset;
    fontx::Bdf bdf = fontx::write_bdf(*font, options);
    // Only the text is moved out; the counts and the charset name in `bdf` are still read below.
    bytes = std::move(bdf.text);
    if (r.unicode_codes)
      context.complain(input.path, "codes taken as Unicode; exported as ISO10646-1");
    report_left_out(input.path, bdf.left_out,
                    ("with no " + bdf.charset + " counterpart, or repeating one").c_str(), context);
    if (bdf.blank_left_out)
      context.complain(input.path,
                       "left out " +
                           fontx::count_of(bdf.blank_left_out, "blank glyph", "blank glyphs") +
                           " (gap fillers or characters the font lacks; --keep-blank lists them)");
    report_padding_dots(input.path, bdf.padding_dots, "BDF", context);
    what = "BDF " + bdf.charset + ", " + fontx::count_of(bdf.chars, "character", "characters");
  } else {
    fontx::SheetOptions options;
    std::optional<int> scale = number(args.get("scale", "1"), 1, 64);
    if (!scale) {
      context.complain("", "export: --scale must be 1 to 64");
      return kFailure;
    }
    options.scale = *scale;
    options.invert = args.has("invert");
    options.unicode_codes = r.unicode_codes;
    // Declared outside the `if` because options.labels will point at a member of this object,
    // which must stay alive until png_sheet returns.
    std::unique_ptr<SystemLabels> labels;
    if (args.has("labels")) {
      // getenv returns null for an unset variable, and a std::string must not be built from null.
      // The empty string stands for the installed fonts.
      const char* fonts = std::getenv("KDJ_FONTS");
      labels = std::make_unique<SystemLabels>(fonts ? fonts : "");
      if (!labels->font()) {
        context.complain("", "export: no system font offers 8 x 16 glyphs for --labels");
        return kFailure;
      }
      options.labels = labels->font();
    }
    fontx::SheetReport report;
    result::Result<std::string, fontx::SheetError> png = fontx::png_sheet(*font, options, &report);
    if (!png) {
      context.complain(input.path, png.message());
      return kFailure;
    }
    bytes = std::move(*png);
    report_left_out(input.path, report.left_out, "with no place on the sheet", context);
    report_padding_dots(input.path, report.padding_dots, "a sheet", context);
    what = "a " + std::to_string(report.width) + " x " + std::to_string(report.height) +
           " PNG sheet, " +
           fontx::count_of(font->glyph_count() - report.left_out.size(), "glyph", "glyphs");
  }
  // Reached by all the glyph formats once conversion has succeeded. The glyphs that could be read
  // are still written, and the result is still kSuccess if the write succeeds.
  if (r.has(fontx::Severity::error))
    context.complain(input.path,
                     "has faults (kdj-font check lists them); exported the glyphs "
                     "it holds");
  if (!write_file(args.get("output"), bytes, args.has("force"), context)) return kFailure;
  summary(input, args, what, context);
  return kSuccess;
}

}  // namespace

// Checks the arguments that need no font first, so a wrong format or charset is reported without
// opening the input. The --map, --descent, --scale and --name values are checked later, in the
// branch that uses them; there, too, a bad value returns before anything is written.
int export_command(const Args& args, Context& context) {
  if (args.files.size() != 1 || !args.has("output"))
    return usage_error("export", "needs one FILE and -o OUT", context);
  const std::string format = format_of(args);
  if (format != "bdf" && format != "png" && format != "c" && format != "yaff" && format != "hex") {
    // Standard output has no extension to go by, so that message asks for --format alone.
    context.complain("", is_standard_output(args.get("output"))
                             ? "export: name the format with --format (bdf, png, c, yaff or hex)"
                             : "export: the format is bdf, png, c, yaff or hex (--format, or "
                               "OUT's extension)");
    return kFailure;
  }
  // Validated for every format, though only the BDF export of a single-byte font makes use of it.
  std::optional<codes::Charset> charset;
  if (!requested_charset(args, "export", context, charset)) return kFailure;
  std::optional<Input> input = open_font(args.files[0], context);
  if (!input) return kFailure;
  // The first error explains why there are no glyphs. Where the reading recorded none, `error` is
  // null and the general wording is used instead.
  if (!input->reading.holds_glyphs()) {
    const fontx::Fault* error = input->reading.first(fontx::Severity::error);
    context.complain(input->path, "cannot export: " + (error ? error->message : "holds no glyphs"));
    return kFailure;
  }
  if (format == "c") return export_c(*input, args, context);
  return export_glyphs(*input, format, charset, args, context);
}

}  // namespace fonttool
