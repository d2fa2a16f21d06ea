#include <png.h>
#include <sys/stat.h>

#include <string>

#include "pc/host_files.h"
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

// libpng's writer: the image into memory.
void append_png(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}

}  // namespace

bool replace_file(const std::filesystem::path& path, const std::string& bytes) {
  pc::PosixFiles files;
  pc::HostStat st;
  if (files.lstat(path.string(), st) == 0 && !S_ISREG(st.mode) && !S_ISLNK(st.mode)) return false;
  pc::NewFiles made(files);
  pc::NewFile file;
  if (made.create(path.string(), file) != 0) return false;
  if (files.write_at(file.fd(), bytes.data(), bytes.size(), 0) < 0) return false;
  return file.put_in_place() == 0;
}

bool write_pbm(const std::filesystem::path& path, const std::vector<uint8_t>& pixels) {
  std::string image =
      "P4\n" + std::to_string(pc::kScreenWidth) + " " + std::to_string(pc::kScreenHeight) + "\n";
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto row = packed_row(pixels, y);
    image.append(reinterpret_cast<const char*>(row.data()), row.size());
  }
  return replace_file(path, image);
}

bool write_png(const std::filesystem::path& path, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> image;
  for (int y = 0; y < pc::kScreenHeight; ++y) {
    auto row = packed_row(pixels, y);
    image.insert(image.end(), row.begin(), row.end());
  }
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &bytes, append_png, nullptr);
  // One-bit grey: a lit pixel (1) is white.
  png_set_IHDR(png, info, pc::kScreenWidth, pc::kScreenHeight, 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < pc::kScreenHeight; ++y) png_write_row(png, &image[y * pc::kScreenWidth / 8]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return replace_file(path, bytes);
}

}  // namespace replay
