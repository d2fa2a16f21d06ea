// A temporary folder of the glyph library's tests, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kdjtest {

class GlyphsTempDir {
 public:
  GlyphsTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kdj-glyphs-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~GlyphsTempDir() { std::filesystem::remove_all(path_); }
  GlyphsTempDir(const GlyphsTempDir&) = delete;
  GlyphsTempDir& operator=(const GlyphsTempDir&) = delete;
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kdjtest
