// libFuzzer target: the PNG sheet of whatever the reader takes from an arbitrary file, with
// labels from a fixed pattern; the first byte chooses scale and colours.
#include <cstdint>
#include <string>

#include "fontx/png_sheet.h"
#include "fontx/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fontx::MemorySource source(bytes);
  const fontx::Reading reading = fontx::read(source);
  // Large cells make large sheets: the sheet code is the same at any size.
  if (reading.width > 40 || reading.height > 40) return 0;
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(reading, source);
  if (!font) return 0;
  fontx::LabelFont labels{8, 16, [](char c) { return std::string(16, c); }};
  fontx::SheetOptions options;
  options.scale = 1 + (data[0] & 1);
  options.invert = data[0] & 2;
  options.unicode_codes = reading.unicode_codes;
  if (data[0] & 4) options.labels = &labels;
  fontx::png_sheet(*font, options);
  return 0;
}
