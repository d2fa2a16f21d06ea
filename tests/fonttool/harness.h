// kdj-font under test: run in the test's process, or as the real program (for what only a
// process shows: resource limits, signals); other programs run as independent checkers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {

struct Outcome {
  int status = -1;  // the exit status; 128 + signal when killed
  std::string out, err;
};

// kdj-font's commands run in this process.
Outcome kdj_font(const std::vector<std::string>& args);
// The built kdj-font program; `before_exec` runs in the child (for setrlimit).
Outcome kdj_font_program(const std::vector<std::string>& args,
                         const std::function<void()>& before_exec = {});
// Any program found on PATH, in `dir` when given.
Outcome program(const std::vector<std::string>& argv, const std::filesystem::path& dir = {});
bool on_path(const std::string& name);

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::filesystem::path& dir);

// A PNG image as libpng decodes it, one value a pixel (of a one-bit image: 0 black, 1 white),
// and the sheet's layout text if it has one; empty (0 x 0) when it cannot be decoded.
struct Image {
  int width = 0, height = 0, depth = 0;
  std::vector<uint8_t> pixels;
  std::string layout;
  int at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Image decode(const std::string& path);

// Glyphs by code, as an independent reader finds them in a FONTX2 file whose block count is
// `count` (the first block holding a code wins; only whole glyphs).
std::vector<std::pair<uint16_t, std::string>> glyphs_by_code(const std::string& file, size_t count);
// The same for a file whose count byte is right.
std::vector<std::pair<uint16_t, std::string>> glyphs_by_code(const std::string& file);

// A double-byte fixture whose table is written as given (any order, any overlap), each block
// followed in the data by its glyphs (default_glyph of each code).
std::string fontx2_table(int width, int height, const CodeBlocks& table, size_t count_byte);

}  // namespace kdjtest
