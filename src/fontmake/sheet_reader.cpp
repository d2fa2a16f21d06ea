#include "fontmake/sheet_reader.h"

#include <png.h>

#include <charconv>
#include <csetjmp>
#include <cstring>
#include <sstream>

#include "fontmake/drawing.h"
#include "fontx/png_sheet.h"

namespace fontmake {

namespace {

struct Cursor {
  std::string_view bytes;
  size_t at = 0;
};

void read_from_cursor(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<Cursor*>(png_get_io_ptr(png));
  if (n > c->bytes.size() - c->at) png_error(png, "the file ends inside the image");
  std::memcpy(out, c->bytes.data() + c->at, n);
  c->at += n;
}

void quiet(png_structp, png_const_charp) {}
void fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

struct Header {
  png_uint_32 width = 0, height = 0;
  std::string layout;
  bool ok = false;
};

// The image's size and its "kdj-font layout" text, without decoding the pixels.
Header read_header(std::string_view bytes) {
  Header h;
  Cursor cursor{bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
  if (!png) return h;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return h;
  }
  png_set_read_fn(png, &cursor, read_from_cursor);
  png_read_info(png, info);
  h.width = png_get_image_width(png, info);
  h.height = png_get_image_height(png, info);
  png_textp text = nullptr;
  int count = 0;
  png_get_text(png, info, &text, &count);
  for (int i = 0; i < count; ++i)
    if (text[i].key && std::strcmp(text[i].key, "kdj-font layout") == 0 && text[i].text)
      h.layout.assign(text[i].text, text[i].text_length);
  h.ok = true;
  png_destroy_read_struct(&png, &info, nullptr);
  return h;
}

bool hex(const std::string& s, uint16_t& v) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || value > 0xFFFF) return false;
  v = static_cast<uint16_t>(value);
  return true;
}

// The layout as describe() writes it; false when the text is not one.
bool parse_layout(const std::string& text, fontx::SheetLayout& layout) {
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) return false;
  if (word == "single-byte")
    layout.kind = fontx::SheetKind::single_byte;
  else if (word == "shift-jis")
    layout.kind = fontx::SheetKind::jis_grid;
  else if (word == "unicode")
    layout.kind = fontx::SheetKind::unicode_rows;
  else
    return false;
  std::string mode;
  while (in >> word) {
    if (word == "cell") {
      if (!(in >> word)) return false;
      size_t x = word.find('x');
      if (x == std::string::npos) return false;
      auto [e1, c1] = std::from_chars(word.data(), word.data() + x, layout.cell_width);
      auto [e2, c2] =
          std::from_chars(word.data() + x + 1, word.data() + word.size(), layout.cell_height);
      if (c1 != std::errc() || c2 != std::errc() || e1 != word.data() + x ||
          e2 != word.data() + word.size())
        return false;
      mode.clear();
    } else if (word == "columns") {
      if (!(in >> layout.columns)) return false;
      mode.clear();
    } else if (word == "name") {
      // The 8 name bytes in hexadecimal, where the sheet carries them.
      std::string hex_name;
      if (!(in >> hex_name) || hex_name.size() != 16) return false;
      layout.name.clear();
      for (size_t i = 0; i < 16; i += 2) {
        uint16_t byte;
        if (!hex(hex_name.substr(i, 2), byte)) return false;
        layout.name += static_cast<char>(byte);
      }
      mode.clear();
    } else if (word == "rows" || word == "blocks") {
      mode = word;
    } else if (mode == "rows") {
      uint16_t r;
      if (!hex(word, r)) return false;
      layout.rows.push_back(r);
    } else if (mode == "blocks") {
      size_t dash = word.find('-');
      fontx::Block b;
      if (dash == std::string::npos || !hex(word.substr(0, dash), b.first) ||
          !hex(word.substr(dash + 1), b.last) || b.last < b.first)
        return false;
      if (layout.blocks.size() == fontx::kMaxBlocks) return false;
      layout.blocks.push_back(b);
    }
  }
  return layout.cell_width >= 1 && layout.cell_width <= 255 && layout.cell_height >= 1 &&
         layout.cell_height <= 255 && layout.columns >= 1 && layout.columns <= 256 &&
         !layout.rows.empty() && layout.rows.size() <= 256;
}

bool in_blocks(const std::vector<fontx::Block>& blocks, uint16_t code) {
  for (const fontx::Block& b : blocks)
    if (code >= b.first && code <= b.last) return true;
  return false;
}

}  // namespace

FaceReading read_sheet(std::string_view bytes) {
  FaceReading result;
  Header header = read_header(bytes);
  if (!header.ok) {
    result.error = "not a PNG image";
    return result;
  }
  fontx::SheetLayout layout;
  if (header.layout.empty()) {
    result.error = "no \"kdj-font layout\" text: not a sheet kdj-font export wrote";
    return result;
  }
  if (!parse_layout(header.layout, layout)) {
    result.error = "the \"kdj-font layout\" text is not one kdj-font writes: \"" +
                   header.layout.substr(0, 60) + "\"";
    return result;
  }
  const long long plain_width = 1LL * layout.columns * (layout.cell_width + 1) + 1;
  const long long plain_height =
      1LL * static_cast<long long>(layout.rows.size()) * (layout.cell_height + 1) + 1;
  const long long scale = header.width / plain_width;
  if (scale < 1 || header.width != scale * plain_width || header.height != scale * plain_height) {
    result.error = "the sheet is " + std::to_string(header.width) + "x" +
                   std::to_string(header.height) + " pixels; its layout needs " +
                   std::to_string(plain_width) + "x" + std::to_string(plain_height) +
                   " times a whole scale (a sheet with labels cannot be read back)";
    return result;
  }
  if (1LL * header.width * header.height > kMaxSheetPixels) {
    result.error = "the sheet is too large to read (" + std::to_string(header.width) + "x" +
                   std::to_string(header.height) + " pixels)";
    return result;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    result.error = std::string("not a PNG image: ") + image.message;
    return result;
  }
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    result.error = std::string("the image cannot be decoded: ") + image.message;
    png_image_free(&image);
    return result;
  }
  const size_t stride = header.width;
  // The gap around the cells shows the paper; dots are what differs from it.
  const int paper = pixels[0];
  auto lit = [&](long long x, long long y) {
    int v = pixels[static_cast<size_t>(y * scale) * stride + static_cast<size_t>(x * scale)];
    return (v < 128) != (paper < 128);
  };

  BitmapFace face;
  face.registry = layout.kind == fontx::SheetKind::single_byte ? kBytesRegistry
                  : layout.kind == fontx::SheetKind::jis_grid  ? kShiftJisRegistry
                                                               : kUnicodeRegistry;
  face.pixel_size = face.ascent = layout.cell_height;
  face.family = layout.name;
  face.keeps_coding = true;
  const int w = layout.cell_width, h = layout.cell_height;
  const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
  for (int row = 0; row < static_cast<int>(layout.rows.size()); ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      std::optional<uint16_t> code = layout.code_at(column, row);
      if (!code) continue;
      if (!layout.blocks.empty() && !in_blocks(layout.blocks, *code)) continue;
      BitmapGlyph g;
      g.encoding = *code;
      g.advance = g.width = w;
      g.height = h;
      g.rows.assign(row_bytes * h, '\0');
      bool any = false;
      long long x0 = 1 + 1LL * column * (w + 1), y0 = 1 + 1LL * row * (h + 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (lit(x0 + x, y0 + y)) {
            g.rows[y * row_bytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
            any = true;
          }
      // A Unicode sheet shows whole rows of 256 codes; its blank cells are no codes.
      if (!any && layout.blocks.empty() && layout.kind == fontx::SheetKind::unicode_rows) continue;
      face.glyphs.push_back(std::move(g));
    }
  }
  result.face = std::move(face);
  return result;
}

}  // namespace fontmake
