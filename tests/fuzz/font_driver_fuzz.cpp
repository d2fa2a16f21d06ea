// libFuzzer target: an arbitrary file as the one font the system font driver is given
// (KDJ_FONTS), read as FONTX2, headerless, BDF, PCF or whatever else FreeType opens. Both
// kinds are asked for at the sizes of the seed fonts and at the size a FONTX2 header (or a
// headerless file's length) names; where a reader is offered, every single-byte code or a
// set of double-byte codes is read, and the reader's contract is checked; so is the reader
// by code point of each size.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "pc/font_driver.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kInputCodes = 64;

// Sizes of the seed fonts (and the lines one dot higher that bitmap fonts also offer).
constexpr std::pair<int, int> kSizes[] = {{8, 16}, {16, 16}, {8, 17},  {16, 17}, {7, 14}, {14, 14},
                                          {7, 15}, {12, 24}, {24, 24}, {5, 7},   {6, 8},  {8, 8},
                                          {16, 8}, {9, 15},  {10, 20}, {12, 13}, {6, 12}, {12, 12}};

// Double-byte codes: the ends of the Shift-JIS rows, and 16-bit words of the input (where a
// FONTX2 file keeps its block table), so that mutated blocks are read at their edges.
std::vector<uint16_t> double_byte_codes(const uint8_t* data, size_t size) {
  std::vector<uint16_t> codes = {0x8140, 0x817E, 0x8180, 0x81FC, 0x82A0, 0x889F,
                                 0x9FFC, 0xE040, 0xEAA4, 0xFCFC, 0x0100, 0xFFFF};
  for (size_t at = 18; at + 1 < size && codes.size() < 12 + kInputCodes; at += 2)
    codes.push_back(static_cast<uint16_t>(data[at] | data[at + 1] << 8));
  return codes;
}

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "font driver: %s\n", what);
    std::abort();
  }
}

void read_codes(pc::FontReader& reader, pc::GlyphKind kind, int width, int height,
                const std::vector<uint16_t>& codes) {
  check(reader.width() == width && reader.height() == height, "reader of another size");
  const size_t size = static_cast<size_t>((width + 7) / 8) * height;
  for (uint16_t code : codes) {
    // Exactly the glyph's bytes: AddressSanitizer sees a write past them.
    std::vector<uint8_t> glyph(size, 0xA5);
    const uint16_t status = reader.read(code, glyph.data());
    check(status == 0 || status == pc::kFontNoGlyph, "unknown status");
    if (status != 0)
      for (uint8_t b : glyph) check(b == 0xA5, "a missing glyph changed the buffer");
    if (status == 0 && kind == pc::GlyphKind::single_byte) check(code <= 0xFF, "wide code");
  }
}

struct Setup {
  fs::path file;
  Setup() {
    const fs::path dir =
        fs::temp_directory_path() / ("kdj-driver-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    file = dir / "FONT";
  }
  ~Setup() {
    std::error_code e;
    fs::remove_all(file.parent_path(), e);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  std::ofstream(setup.file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  std::vector<uint16_t> single_codes;
  for (int c = 0; c < 256; ++c) single_codes.push_back(static_cast<uint16_t>(c));
  const std::vector<uint16_t> double_codes = double_byte_codes(data, size);

  std::vector<std::pair<int, int>> sizes(std::begin(kSizes), std::end(kSizes));
  if (size >= 16) sizes.emplace_back(data[14], data[15]);
  if (size % 256 == 0) sizes.emplace_back(8, static_cast<int>(size / 256));  // headerless
  pc::FontDriver driver(setup.file.string());
  for (auto kind : {pc::GlyphKind::single_byte, pc::GlyphKind::double_byte}) {
    for (const auto& [width, height] : sizes) {
      uint16_t status = 0;
      pc::FontReader* reader =
          driver.query(kind, static_cast<uint8_t>(width), static_cast<uint8_t>(height), status);
      check((reader != nullptr) == (status == 0), "status and reader disagree");
      if (!reader) continue;
      check(width > 0 && height > 0, "a reader of an empty glyph");
      read_codes(*reader, kind, width, height,
                 kind == pc::GlyphKind::single_byte ? single_codes : double_codes);
    }
  }
  // The reader by code point, as the rebuild of a Unicode-coded font asks for it.
  std::vector<uint16_t> points = single_codes;
  points.insert(points.end(), double_codes.begin(), double_codes.end());
  for (const auto& [width, height] : sizes) {
    uint16_t status = 0;
    pc::FontReader* reader =
        driver.query_unicode(static_cast<uint8_t>(width), static_cast<uint8_t>(height), status);
    check((reader != nullptr) == (status == 0), "status and reader disagree");
    if (!reader) continue;
    check(width > 0 && height > 0, "a reader of an empty glyph");
    read_codes(*reader, pc::GlyphKind::double_byte, width, height, points);
  }
  return 0;
}
