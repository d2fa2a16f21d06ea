// kdj-font check, the built tool, on a file.
#pragma once

#include <filesystem>
#include <string>

namespace kdjtest {

// The exit status of `kdj-font check FILE` (-1 when it did not run to an end), its report
// appended to `report`.
int kdj_font_check(const std::filesystem::path& file, std::string& report);

}  // namespace kdjtest
