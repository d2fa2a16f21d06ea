// The PNG of a sheet, through libpng (the page encodes the same image in its own script).
#include <png.h>
#include <zlib.h>

#include <csetjmp>

#include "fontx/png_sheet.h"

namespace fontx {

namespace {

void write_to_string(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}

void ignore_warning(png_structp, png_const_charp) {}

// Encodes the image; false on a libpng error. Only plain data lives across setjmp: the row and
// the texts are the caller's.
bool encode(const SheetImage& image, std::vector<png_byte>& row, std::vector<png_text>& texts,
            std::string* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, write_to_string, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // Run-length coding suits one-bit sheets: about as small as the default, several times faster.
  png_set_compression_strategy(png, Z_RLE);
  png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.dot_height; ++y) {
    image.row(y, row.data());
    for (int k = 0; k < image.scale; ++k) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

result::Result<std::string, SheetError> png_of(const SheetImage& image) {
  std::vector<png_byte> row(image.stride());
  std::vector<png_text> texts(image.texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[i].key = const_cast<char*>(image.texts[i].first.c_str());
    texts[i].text = const_cast<char*>(image.texts[i].second.c_str());
  }
  std::string png;
  if (!encode(image, row, texts, &png)) return result::error(SheetError::libpng, "libpng failed");
  return png;
}

result::Result<std::string, SheetError> png_sheet(const Font& font, const SheetOptions& options,
                                                  SheetReport* report) {
  result::Result<SheetImage, SheetError> image = sheet_image(font, options, report);
  if (!image) return image.error();
  return png_of(*image);
}

}  // namespace fontx
