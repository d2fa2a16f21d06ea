// The parts of a host path, as the emulated PC's host files and kdj-font's outputs take them
// when they write a new file beside another and rename it onto it: the same folder, so that the
// rename stays on one file system.
#pragma once

#include <string>

namespace paths {

// The folder a path names its file in: "." for a bare name, "/" for one at the root.
inline std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file's own name: what follows the last slash.
inline std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace paths
