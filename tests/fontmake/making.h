// Helpers of the font-making tests: a temporary folder, files, and the soundness every
// output must have.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fonttool/harness.h"
#include "support/fonts.h"

namespace kdjtest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kdj-fontmake-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

 private:
  std::filesystem::path path_;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// kdj-font check finds no fault of any severity but notes, and the file has at most 255 blocks.
inline void expect_sound(const std::string& path) {
  Outcome check = kdj_font({"check", path});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out.find("error:"), std::string::npos) << check.out;
  EXPECT_EQ(check.out.find("warning:"), std::string::npos) << check.out;
  FontxView view(slurp(path));
  ASSERT_TRUE(view.valid && view.has_header) << path;
  EXPECT_LE(view.blocks.size(), 255u);
}

constexpr const char* kX11 = "/usr/share/fonts/X11/misc/";
constexpr const char* kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

}  // namespace kdjtest
