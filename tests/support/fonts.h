// FONTX2 fixture files for tests, and a reader of them that is independent of the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kdjtest {

// The glyph pattern of a code: ((width + 7) / 8) * height bytes (shorter results are padded
// with 0, longer ones cut).
using GlyphFn = std::function<std::string(uint16_t code)>;
using CodeBlocks = std::vector<std::pair<uint16_t, uint16_t>>;  // first, last (inclusive)

// A real font of tests/fixtures. A missing file fails the calling test with its name.
std::filesystem::path fixture_font(const std::string& name);

int glyph_bytes(int width, int height);  // ((width + 7) / 8) * height
// A deterministic pattern for a code, different for neighbouring codes, spare bits 0.
std::string default_glyph(uint16_t code, int width, int height);

// name8 is padded with blanks (or cut) to 8 bytes. An empty glyph_fn: default_glyph.
std::string fontx2_single(const std::string& name8, int width, int height, GlyphFn glyph = {});
std::string fontx2_double(const std::string& name8, int width, int height, const CodeBlocks& blocks,
                          GlyphFn glyph = {});
// 256 glyphs of 8 x height, no header.
std::string headerless(int height, GlyphFn glyph = {});

// Parses a FONTX2 file (or a headerless one: no signature, length a nonzero multiple of 256).
// block_count, when given, is taken instead of the count byte (for a file whose byte wrapped).
struct FontxView {
  explicit FontxView(std::string bytes, std::optional<size_t> block_count = std::nullopt);

  std::string data;
  bool valid = false;       // a FONTX2 file or a headerless one
  bool has_header = false;  // false for a headerless file
  std::string name;         // the 8 name bytes ("" for a headerless file)
  int width = 0, height = 0, code_type = 0;
  CodeBlocks blocks;  // double-byte only
  size_t header_length = 0, bytes_per_glyph = 0;

  bool double_byte() const { return code_type != 0; }
  // File offset of a code's glyph; nullopt when the font has no such code.
  std::optional<size_t> offset(uint16_t code) const;
  // The glyph's bytes; empty when the font has no such code or the file is too short.
  std::string glyph(uint16_t code) const;
  std::vector<uint16_t> codes() const;  // in file order
};

}  // namespace kdjtest
