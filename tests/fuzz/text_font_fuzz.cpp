// libFuzzer target: arbitrary text read as yaff and as Unifont hex by kdj-font convert's
// readers, each face made into a FONTX2 font.
#include <cstdint>
#include <string_view>

#include "face_fuzz.h"
#include "fontmake/text_font_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  make_font_from(fontmake::read_yaff(text));
  make_font_from(fontmake::read_hex(text));
  return 0;
}
