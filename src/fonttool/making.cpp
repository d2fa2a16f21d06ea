/*
 * Turns font files into coded faces, and a code space with its glyph sources into a finished
 * FONTX2 file. open_face picks one reader from the file's name and first bytes, and whatever that
 * reader returns goes through code_face, so callers get the same kind of face from each bitmap
 * format. make_and_write draws the wanted codes, builds and encodes the font, writes it, and
 * reports after the write has succeeded. Most problems are told through the context where they are
 * found, and the caller sees an empty optional, a null pointer or kFailure.
 */
#include "fonttool/making.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <ostream>

#include "codes/ascii.h"
#include "codes/unicode.h"
#include "fontmake/bdf_reader.h"
#include "fontmake/formats.h"
#include "fontmake/sheet_reader.h"
#include "fontmake/text_font_reader.h"
#include "fontx/charset.h"
#include "fontx/header.h"
#include "fontx/readers.h"
#include "fontx/writer.h"
#include "glyphs/bitmap_font.h"
#include "paths/paths.h"

namespace fonttool {

namespace {

// The number must fill the whole text: "16" passes, while "", "+16" and "16 " fail. A number out
// of range, such as 300, is already stored in value when this returns false.
bool dots(std::string_view text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= 255;
}

}  // namespace

const char* coding_name(fontmake::Coding coding) {
  switch (coding) {
    case fontmake::Coding::single_byte:
      return "single-byte";
    case fontmake::Coding::shift_jis:
      return "Shift-JIS";
    case fontmake::Coding::unicode:
      return "Unicode";
  }
  // Reached only by a value that is none of the enumerators. It is an empty string and not null
  // because callers stream it or add it to a std::string.
  return "";
}

namespace {

// A progress line on a terminal, once the work has taken more than a moment.
class Progress {
 public:
  // The streams are compared by address, so a context with another error stream gets no progress
  // line even when standard error is a terminal. The context is kept by reference and must outlive
  // this object.
  explicit Progress(const Context& context)
      : context_(context),
        shown_(&context.err == &std::cerr && isatty(STDERR_FILENO)),
        start_(std::chrono::steady_clock::now()) {}
  ~Progress() {
    // Goes back to the start of the line and erases to its end, so the next message starts on a
    // clean line. Nothing is sent if no progress was drawn, which keeps escape codes out of
    // redirected output.
    if (drawn_) context_.err << "\r\033[K" << std::flush;
  }
  void operator()(size_t done, size_t total) {
    if (!shown_) return;
    auto elapsed = std::chrono::steady_clock::now() - start_;
    // The time is measured from construction, not from the last drawing: once 300 ms have passed,
    // each call redraws the line.
    if (elapsed < std::chrono::milliseconds(300)) return;
    context_.err << "\rkdj-font: drawing glyphs " << done << " of " << total << std::flush;
    drawn_ = true;
  }

 private:
  const Context& context_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

// Splits at the first x: "8x16" gives 8 and 16, while "8x16x2" fails because "16x2" is not a
// number. Width may already be set when the height fails, so the values count only after true.
bool parse_size(const std::string& text, int& width, int& height) {
  size_t x = text.find_first_of("xX");
  return x != std::string::npos && dots(std::string_view(text).substr(0, x), width) &&
         dots(std::string_view(text).substr(x + 1), height);
}

std::optional<codes::Mapping> requested_mapping(const Args& args, const char* command,
                                                const Context& context) {
  // The names are matched exactly, so "JIS" is refused. make_and_write reads the same option with
  // the same default for its report; the two must be changed together.
  std::string map = args.get("map", "cp932");
  if (map == "cp932") return codes::Mapping::cp932;
  if (map == "jis") return codes::Mapping::jis0208;
  context.complain("", std::string(command) + ": --map is cp932 or jis");
  return std::nullopt;
}

std::optional<fontmake::CodeSpace> requested_codes(const Args& args, const char* command,
                                                   codes::UnicodeCodes& codes,
                                                   const Context& context) {
  fontmake::CodeRequest request;
  request.spec = args.get("codes");
  request.unicode = args.has("unicode");
  for (const std::string& path : args.all("text")) {
    result::Result<std::unique_ptr<InputFile>, FileError> source = open_input(path);
    std::string text;
    // Opening and reading fail differently: the short-circuit leaves source empty in the first
    // case, and the choice of message below relies on that.
    if (!source || !(*source)->read_all(text)) {
      context.complain(path, source ? "cannot be read" : source.message());
      return std::nullopt;
    }
    // The decoded points are thrown away. Decoding here proves that the text is UTF-8 while the
    // path is still at hand for the message; parse_codes is given the text itself.
    std::vector<uint32_t> points;
    if (!fontmake::text_characters(text, points)) {
      context.complain(path, "is not UTF-8 text");
      return std::nullopt;
    }
    request.text_files.push_back(std::move(text));
  }
  result::Result<fontmake::CodeSpace, fontmake::CodeError> space =
      fontmake::parse_codes(request, codes);
  if (!space) {
    context.complain("", std::string(command) + ": " + space.message());
    return std::nullopt;
  }
  // Characters without a code are a warning and no failure: the space is still returned, without
  // them.
  if (!space->left_out.empty()) {
    context.complain("", std::string(command) + ": " + std::to_string(space->left_out.size()) +
                             " characters of the text have no code in a " +
                             coding_name(space->coding) +
                             (space->coding == fontmake::Coding::shift_jis ? " double-byte" : "") +
                             " font and are left out (" + code_list(space->left_out, "U+") + ")");
  }
  return *std::move(space);
}

namespace {

using fontmake::FaceError;
using fontmake::FaceReading;
using result::error;

// The readers a font file may be for: by --raw, else by its first bytes.
enum class Format : uint8_t { raw, fontx, bdf, sheet, yaff, hex, scalable, freetype };

// Only the path is lowered, so ext must be given in lower case. "FONT.HEX" then matches ".hex".
bool ends_with(const std::string& path, const char* ext) {
  const std::string e = ext;
  if (path.size() < e.size()) return false;
  return codes::lower(std::string_view(path).substr(path.size() - e.size())) == e;
}

// The order decides. --raw overrides everything, and the .yaff and .hex names win over any
// signature found in the head. The scalable test works on the path, not on the head, and whatever
// matches nothing is left to FreeType, which may still refuse it.
Format format_of(const std::string& path, const std::string& head, bool raw) {
  if (raw) return Format::raw;
  if (head.starts_with("yaff:") || ends_with(path, ".yaff")) return Format::yaff;
  if (ends_with(path, ".hex")) return Format::hex;
  if (fontx::has_signature(head)) return Format::fontx;
  if (head.starts_with("STARTFONT")) return Format::bdf;
  if (head.starts_with("\x89PNG")) return Format::sheet;
  if (glyphs::is_scalable_font(path)) return Format::scalable;
  return Format::freetype;
}

// A headerless file is 256 or 8836 glyphs exactly: its length says so before it is read.
FaceReading raw_face(const InputFile& source, int width, int height) {
  // An 8x16 glyph takes 16 bytes, so the file must be 4096 bytes (256 glyphs) or 141376 bytes
  // (8836 glyphs). The 64-bit type keeps the products from overflowing.
  const uint64_t glyph = fontx::glyph_size(width, height);
  if (source.size() != glyph * fontx::kSingleByteGlyphs &&
      source.size() != glyph * fontmake::shift_jis_grid().size())
    return error(FaceError::wrong_length,
                 fontmake::raw_length_message(source.size(), width, height));
  std::string bytes;
  if (!source.read_all(bytes)) return error(FaceError::unreadable, "cannot be read");
  return fontmake::read_raw(bytes, width, height);
}

// A FONTX2 file's glyphs as careful readers place them, faults or not (said so); a
// single-byte file's charset in `charset`, as check finds it.
FaceReading fontx_face(const std::string& path, const InputFile& source,
                       std::optional<codes::Charset> given, codes::Charset& charset,
                       const Context& context) {
  const fontx::Reading r = fontx::read(source);
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(r, source);
  if (!font) return error(FaceError::no_glyphs, "holds no glyphs (kdj-font check tells why)");
  // A double-byte font leaves charset as the caller set it.
  if (!font->double_byte()) charset = fontx::choose_charset(*font, path, given).charset;
  // Errors do not stop the reading here, since load has already found glyphs to use.
  if (r.has(fontx::Severity::error))
    context.complain(path,
                     "has faults (kdj-font check lists them); its glyphs are taken as careful "
                     "readers place them");
  return fontmake::FaceRead{fontmake::fontx_face(*font, r.unicode_codes), {}};
}

// A font kept as text (yaff or Unifont hex), read whole.
FaceReading text_face(const InputFile& source, bool yaff) {
  // The size is tested before read_all, so a huge file is refused without being brought into
  // memory.
  if (source.size() > fontmake::kMaxTextFont) return error(FaceError::too_large, "is over 256 MiB");
  std::string text;
  if (!source.read_all(text)) return error(FaceError::unreadable, "cannot be read");
  return yaff ? fontmake::read_yaff(text) : fontmake::read_hex(text);
}

// PCF, or another bitmap font FreeType reads; a file it cannot read is named as what it is not.
FaceReading freetype_face(const std::string& path) {
  glyphs::FontReading font = glyphs::read_bitmap_font(path);
  if (font) return fontmake::FaceRead{*std::move(font), {}};
  // The first three kinds carry a message that fits as it stands. An unreadable file leaves the
  // switch, and its name then decides which explanation is given.
  switch (font.error().kind) {
    case glyphs::FontError::not_bitmap:
      return error(FaceError::not_bitmap, font.message());
    case glyphs::FontError::bad_cell:
      return error(FaceError::bad_cell, font.message());
    case glyphs::FontError::glyph_too_large:
      return error(FaceError::too_large, font.message());
    case glyphs::FontError::unreadable:
      break;
  }
  // For "a.ttf" rfind gives 1 and the extension starts at 2. Without a dot, npos + 1 wraps to 0
  // and the whole path is compared.
  const std::string ext = codes::lower(path.substr(std::min(path.size(), path.rfind('.') + 1)));
  if (ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc")
    return error(FaceError::not_a_font,
                 "FreeType cannot load it: a damaged or cut TrueType/OpenType font");
  return error(FaceError::not_a_font,
               "not a font kdj-font reads (FONTX2, BDF, PCF, TrueType or OpenType, yaff, Unifont "
               "hex, a PNG sheet of kdj-font export; --raw WxH for a headerless file)");
}

}  // namespace

std::unique_ptr<LoadedFace> open_face(const std::string& path, const std::string& raw,
                                      bool& scalable, codes::UnicodeCodes& codes,
                                      std::optional<codes::Charset> given, const Context& context) {
  // The charset asked for wins, then the one the file name suggests, then JIS X 0201. For a
  // single-byte FONTX2 file fontx_face replaces this choice.
  codes::Charset charset =
      given.value_or(codes::charset_of_file_name(path).value_or(codes::Charset::jis_x0201));
  // Cleared before the first return, so that a caller can tell a scalable font from a failure
  // already complained of.
  scalable = false;
  result::Result<std::unique_ptr<InputFile>, FileError> opened = open_input(path);
  if (!opened) {
    context.complain(path, opened.message());
    return nullptr;
  }
  const InputFile& source = **opened;
  // A file shorter than 16 bytes gives a shorter head, which starts_with copes with.
  std::string head(std::min<uint64_t>(source.size(), 16), '\0');
  if (!source.read(0, head.size(), head.data())) {
    context.complain(path, "cannot be read");
    return nullptr;
  }
  // Both stay 0 without --raw. That does no harm, since they are used in the raw case alone, which
  // is taken just when raw is not empty and has parsed.
  int width = 0, height = 0;
  if (!raw.empty() && !parse_size(raw, width, height)) {
    context.complain("", "--raw takes WxH, 1 to 255 dots each way");
    return nullptr;
  }
  FaceReading reading = error(FaceError::not_a_font, "");
  switch (format_of(path, head, !raw.empty())) {
    case Format::raw:
      reading = raw_face(source, width, height);
      break;
    case Format::fontx:
      reading = fontx_face(path, source, given, charset, context);
      break;
    case Format::bdf:
      reading = fontmake::read_bdf(source);
      break;
    case Format::sheet:
      reading = fontmake::read_sheet(source);
      break;
    case Format::yaff:
    case Format::hex:
      // Two formats share this case, so the format is asked for again. Passing false is right
      // because a non-empty raw would have led to the raw case.
      reading = text_face(source, format_of(path, head, false) == Format::yaff);
      break;
    // No complaint here: whether a scalable font is a fault is for the caller to say.
    case Format::scalable:
      scalable = true;
      return nullptr;
    case Format::freetype:
      reading = freetype_face(path);
      break;
  }
  if (!reading) {
    context.complain(path, reading.message());
    return nullptr;
  }
  for (const std::string& note : reading->notes) context.complain(path, note);
  // The face is moved out of reading, which must not be used for it afterwards.
  result::Result<fontmake::CodedFace, FaceError> coded =
      fontmake::code_face(std::move(reading->face), codes, charset);
  if (!coded) {
    context.complain(path, coded.message());
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedFace>();
  loaded->path = path;
  loaded->face = *std::move(coded);
  return loaded;
}

// Cuts at the first dot, not the last: "my.font.fnt" gives "MY". A name that starts with a dot
// leaves nothing and falls back to KDJFONT.
std::string default_name(const std::string& output) {
  const std::string file = paths::name_of(output);
  const std::string name = codes::upper(file.substr(0, file.find('.')));
  return name.empty() ? "KDJFONT" : name;
}

// The pointers are borrowed from drawers and hold only while its entries stay alive.
std::vector<fontmake::Drawer*> Sources::order() const {
  std::vector<fontmake::Drawer*> out;
  for (const auto& d : drawers) out.push_back(d.get());
  return out;
}

int make_and_write(const std::string& name, int width, int height, const fontmake::CodeSpace& space,
                   Sources& sources, const Args& args, const Context& context) {
  const std::string output = args.get("output");
  if (space.wanted.empty()) {
    context.complain(output, "no codes to make a font of; nothing written");
    return kFailure;
  }
  fontmake::Drawing drawing;
  {
    // The inner scope ends the progress object before anything else is printed, so its line is
    // erased ahead of any complaint.
    Progress progress(context);
    drawing = fontmake::draw_all(space.wanted, space.coding, sources.order(), width, height,
                                 [&](size_t done, size_t total) { progress(done, total); });
  }
  // With 100 codes wanted and 3 missing, 97 were drawn. Some missing codes are accepted and
  // reported below; a font with none drawn is refused before the output is touched.
  size_t drawn = space.wanted.size() - drawing.missing.size();
  if (drawn == 0) {
    context.complain(output, "none of the fonts has a glyph for these codes; nothing written");
    return kFailure;
  }
  fontx::Built built =
      fontmake::make_font(name, width, height, space.coding, space.wanted, drawing.glyphs);
  result::Result<std::string, fontx::WriteError> bytes = fontx::encode(built.font);
  if (!bytes) {
    context.complain(output, "cannot be made: " + bytes.message());
    return kFailure;
  }
  if (!write_file(output, *bytes, args.has("force"), context)) return kFailure;
  // The file is already written at this point, and the warning does not change the exit status.
  const std::string unable = fontx::readers_unable(built.font.glyph_size());
  if (!unable.empty()) context.complain(output, "warning: " + unable);

  using fontx::count_of;
  std::ostream& out = context.out;
  out << shown_name(output) << ": " << width << "x" << height << " " << coding_name(space.coding)
      << ", " << count_of(built.font.glyph_count(), "glyph", "glyphs");
  if (built.font.double_byte())
    out << " in " << count_of(built.font.blocks.size(), "block", "blocks");
  out << "\n";
  const char* mapping = args.get("map", "cp932") == "jis" ? "JIS X 0208" : "CP932";
  size_t fonts = 0;
  // Entry i of drawn_by is taken to belong to sources.drawers[i]. This holds as long as order()
  // keeps the order of drawers and nothing changes the list between drawing and report.
  for (size_t i = 0; i < drawing.drawn_by.size(); ++i) {
    const auto& [source, count] = drawing.drawn_by[i];
    if (count == 0) continue;
    ++fonts;
    out << "  " << count << " drawn from " << shown_name(source) << "\n";
    fontmake::PlacementNotes notes = sources.drawers[i]->notes();
    if (notes.other_width)
      out << "    " << notes.other_width << " of another width than " << width
          << " placed as they stand (a proportional font)\n";
    if (notes.clipped) out << "    " << notes.clipped << " cut off at the cell's edge\n";
    if (notes.recoded)
      out << "    " << count_of(notes.recoded, "code", "codes") << " mapped through "
          << (notes.mapping.empty() ? mapping : notes.mapping.c_str()) << " ("
          << (notes.recoded == 1 ? "its glyph" : "each glyph")
          << " under another code than in the font)\n";
  }
  // Counts the fonts that drew at least one glyph, not those tried. Without fallback several fonts
  // are expected, and nothing is said.
  if (fonts > 1 && sources.fallback)
    out << "  " << count_of(fonts, "font", "fonts")
        << " drew the glyphs: their styles may be mixed (--no-fallback draws from the first "
           "alone)\n";
  if (!drawing.missing.empty())
    out << "  " << count_of(drawing.missing.size(), "code", "codes")
        << " no font could draw, left blank (" << code_list(drawing.missing) << ")\n";
  if (built.blank_glyphs)
    out << "  " << count_of(built.blank_glyphs, "blank glyph fills", "blank glyphs fill")
        << " the gaps merged to keep within 255 blocks\n";
  return kSuccess;
}

}  // namespace fonttool
