// Writes the web page's fonts: the system font driver's glyphs baked into FONTX2 files, so
// that the page draws and rebuilds as the desktop does without FreeType or fontconfig.
//
//   kdj-web-fonts OUTPUT-DIR
//
// S0816.FNT: the 8 x 16 single-byte font of the text screen, line graphics included.
// L0816.FNT (made by kdj-font new beside this): ISO 8859-1 at 8 x 16; listed here with the
// fonts it is drawn from.
// DWWHH.FNT: double-byte fonts, every code the driver has a glyph for, in blocks of
// consecutive codes of one lead byte. fonts.json lists them; SOURCES.txt names the font
// file each was drawn from, for their licences (tools/font_notice.sh).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "codes/sjis.h"
#include "fontx/writer.h"
#include "glyphs/fonts.h"

namespace {

constexpr int kDoubleSizes[] = {12, 14, 16, 24};

std::string two_digits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The FONTX2 file of a font. More than 255 blocks are written with the count byte modulo 256:
// the page's reader takes the count back from the file's length.
std::string encoded(const fontx::Font& font) {
  const result::Result<std::string, fontx::WriteError> bytes =
      fontx::encode(font, {.wrap_count = true});
  if (!bytes) {
    std::fprintf(stderr, "kdj-web-fonts: %s\n", bytes.message().c_str());
    std::exit(1);
  }
  return *bytes;
}

fontx::Font font_of(const std::string& name, int width, int height, fontx::CodeType code_type) {
  fontx::Font font;
  font.name = fontx::name_field(name);
  font.width = width;
  font.height = height;
  font.code_type = code_type;
  return font;
}

std::string single_byte_font(glyphs::Fonts& fonts) {
  glyphs::Face* face = fonts.face(glyphs::GlyphKind::single_byte, 8, 16);
  fontx::Font font = font_of("WEB0816", 8, 16, fontx::CodeType::single_byte);
  for (int code = 0; code < 256; ++code) {
    uint8_t glyph[16] = {};
    if (face) face->read(static_cast<uint16_t>(code), glyph);
    font.glyphs.append(reinterpret_cast<const char*>(glyph), sizeof glyph);
  }
  return encoded(font);
}

// Empty when the driver has no font of the size, or no glyph in it.
std::string double_byte_font(glyphs::Fonts& fonts, int size, int& glyphs) {
  glyphs::Face* face = fonts.face(glyphs::GlyphKind::double_byte, static_cast<uint8_t>(size),
                                  static_cast<uint8_t>(size));
  glyphs = 0;
  if (!face) return {};
  fontx::Font font = font_of("WEB" + two_digits(size) + two_digits(size), size, size,
                             fontx::CodeType::double_byte);
  std::vector<uint8_t> glyph(font.glyph_size());
  // A block a run of codes the face has.
  for (uint16_t code : codes::ShiftJisRange().codes()) {
    if (!face->read(code, glyph.data())) continue;
    if (font.blocks.empty() || font.blocks.back().last + 1 != code)
      font.blocks.push_back({code, code});
    font.blocks.back().last = code;
    font.glyphs.append(reinterpret_cast<const char*>(glyph.data()), glyph.size());
    ++glyphs;
    std::fill(glyph.begin(), glyph.end(), 0);
  }
  return font.blocks.empty() ? std::string() : encoded(font);
}

bool write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::perror(path.c_str());
    std::remove(path.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  const char* list = std::getenv("KDJ_FONTS");
  glyphs::Fonts fonts(list ? list : "");

  // The file a baked font's glyphs come from: the font the driver's reader reads.
  auto source = [&fonts](glyphs::GlyphKind kind, int size) -> std::string {
    const auto all = fonts.candidates(
        kind, static_cast<uint8_t>(kind == glyphs::GlyphKind::single_byte ? 8 : size),
        static_cast<uint8_t>(size));
    return all.empty() ? "none" : all.front().path;
  };
  std::string json = "{\"single\": [\"S0816.FNT\"], \"latin1\": \"L0816.FNT\", \"double\": {";
  std::string sources = "S0816.FNT " + source(glyphs::GlyphKind::single_byte, 16) + "\n";
  // kdj-font new draws ISO 8859-1 from the fonts that are not JIS-Roman, the first first.
  for (const auto& c : fonts.candidates(glyphs::GlyphKind::single_byte, 8, 16))
    if (!c.jis_roman) sources += "L0816.FNT " + c.path + "\n";
  if (!write(dir + "/S0816.FNT", single_byte_font(fonts))) return 1;
  bool first = true;
  for (int size : kDoubleSizes) {
    int glyphs = 0;
    std::string font = double_byte_font(fonts, size, glyphs);
    if (font.empty()) {
      std::fprintf(stderr, "%s: no %d x %d font; not baked\n", argv[0], size, size);
      continue;
    }
    std::string name = "D" + two_digits(size) + two_digits(size) + ".FNT";
    if (!write(dir + "/" + name, font)) return 1;
    sources += name + " " + source(glyphs::GlyphKind::double_byte, size) + "\n";
    json += std::string(first ? "" : ", ") + "\"" + std::to_string(size) + "x" +
            std::to_string(size) + "\": \"" + name + "\"";
    first = false;
    std::printf("%s/%s: %d glyphs, %zu bytes\n", dir.c_str(), name.c_str(), glyphs, font.size());
  }
  json += "}}\n";
  return write(dir + "/fonts.json", json) && write(dir + "/SOURCES.txt", sources) ? 0 : 1;
}
