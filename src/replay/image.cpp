#include <png.h>

#include <cstdio>
#include <fstream>

#include "replay/runner.h"

namespace replay {

namespace {

std::vector<uint8_t> packed_row(const std::vector<uint8_t>& pixels, int y) {
  std::vector<uint8_t> row(pc::kScreenWidth / 8, 0);
  for (int x = 0; x < pc::kScreenWidth; ++x) {
    if (pixels[static_cast<size_t>(y) * pc::kScreenWidth + x]) row[x / 8] |= 0x80 >> (x % 8);
  }
  return row;
}

}  // namespace

bool write_pbm(const std::filesystem::path& path, const std::vector<uint8_t>& pixels) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << "P4\n" << pc::kScreenWidth << ' ' << pc::kScreenHeight << '\n';
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto row = packed_row(pixels, y);
    f.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  f.close();
  return static_cast<bool>(f);
}

bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> image;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto row = packed_row(pixels, y);
    image.insert(image.end(), row.begin(), row.end());
  }
  // volatile: the pointer must survive libpng's longjmp back to the setjmp below.
  FILE* volatile f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  // One-bit grey: a lit pixel (1) is white.
  png_set_IHDR(png, info, pc::kScreenWidth, pc::kScreenHeight, 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pc::kScreenHeight; ++y) png_write_row(png, &image[y * pc::kScreenWidth / 8]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace replay
