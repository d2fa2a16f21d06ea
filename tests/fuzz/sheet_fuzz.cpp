// libFuzzer target: arbitrary bytes read as a PNG sheet of kdj-font export and made into a
// FONTX2 font.
#include <cstdint>
#include <string_view>

#include "face_fuzz.h"
#include "fontmake/sheet_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  make_font_from(fontmake::read_sheet(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
