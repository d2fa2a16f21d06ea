#include "support/screens.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "codes/sjis.h"
#include "replay/runner.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 640, kHeight = 400;

const FontxView& single_font() {
  static const FontxView font(read_file(fixture_font("ILGH16XB.FNT")));
  return font;
}

const FontxView& double_font() {
  static const FontxView font(read_file(fixture_font("ILGZ16XB.FNT")));
  return font;
}

// The reference's pixels, empty when it cannot be read.
std::vector<uint8_t> read_png(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (image.width != kWidth || image.height != kHeight ||
      !png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  for (uint8_t& v : grey) v = v >= 128 ? 1 : 0;
  return grey;
}

}  // namespace

const std::string& screen_fonts() {
  static const std::string list =
      fixture_font("ILGH16XB.FNT").string() + ":" + fixture_font("ILGZ16XB.FNT").string();
  return list;
}

std::string screen_fonts_variable() {
  return "KDJ_FONTS=" + screen_fonts();
}

pc::PcConfig screen_config() {
  pc::PcConfig config;
  config.fonts = screen_fonts();
  return config;
}

std::vector<uint8_t> text_cells(const std::string& sjis, bool reverse) {
  // Column by column: one glyph row of a double-byte character spans two columns.
  std::vector<std::string> columns;
  for (size_t i = 0; i < sjis.size();) {
    const auto b = static_cast<uint8_t>(sjis[i]);
    const bool wide = codes::is_lead_byte(b) && i + 1 < sjis.size();
    const uint16_t code =
        wide ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(sjis[i + 1])) : uint16_t{b};
    const std::string glyph = wide ? double_font().glyph(code) : single_font().glyph(code);
    const size_t stride = wide ? 2 : 1;
    if (glyph.size() != 16 * stride) {
      ADD_FAILURE() << "the test fonts have no glyph for code " << std::hex << code;
      columns.resize(columns.size() + stride, std::string(16, '\0'));
    } else {
      for (size_t j = 0; j < stride; ++j) {
        std::string column;
        for (int r = 0; r < 16; ++r) column += glyph[r * stride + j];
        columns.push_back(column);
      }
    }
    i += stride;
  }
  std::vector<uint8_t> cells;
  for (int r = 0; r < 16; ++r) {
    for (const std::string& column : columns) {
      const auto v = static_cast<uint8_t>(column[r]);
      cells.push_back(reverse ? static_cast<uint8_t>(~v) : v);
    }
  }
  return cells;
}

bool shows_text(Memory screen, const std::string& sjis, int column, int row, int attribute) {
  const std::vector<uint8_t> expected = text_cells(sjis, (attribute & 0xFF) != 0);
  bool any = false;
  for (uint8_t b : expected) any = any || b != 0;
  return any &&
         screen_rect(screen, column, row & ~3, static_cast<int>(sjis.size()), 16) == expected;
}

std::vector<uint8_t> screen_pixels(Memory memory) {
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      pixels[static_cast<size_t>(y) * kWidth + x] = screen_dot(memory, x, y);
  return pixels;
}

std::string screen_mismatch(const std::vector<uint8_t>& pixels, const std::string& name) {
  if (pixels.size() != static_cast<size_t>(kWidth) * kHeight) return "no screen to compare";
  std::vector<uint8_t> lit(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) lit[i] = pixels[i] != 0;
  const fs::path reference = fs::path(KDJ_SOURCE_DIR) / "tests" / "screens" / (name + ".png");
  if (std::getenv("KDJ_UPDATE_SCREENS") != nullptr) {
    if (!replay::write_png(reference, lit)) return "cannot write " + reference.string();
    std::fprintf(stderr, "wrote %s: look at it before committing it\n", reference.c_str());
    return {};
  }
  const std::vector<uint8_t> want = read_png(reference);
  if (want.empty()) return "no reference screen " + reference.string();
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < lit.size(); ++i) {
    if (lit[i] == want[i]) continue;
    if (differing++ == 0) first = i;
  }
  if (differing == 0) return {};
  const fs::path actual = fs::path(KDJ_BINARY_DIR) / "screens" / (name + ".png");
  std::error_code ec;
  fs::create_directories(actual.parent_path(), ec);
  replay::write_png(actual, lit);
  std::ostringstream out;
  out << name << ": " << differing << " pixels differ, the first at x " << first % kWidth << " y "
      << first / kWidth << "; the screen shown is " << actual.string();
  return out.str();
}

}  // namespace kdjtest
