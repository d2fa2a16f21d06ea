// libFuzzer target: BDF export of whatever the reader takes from an arbitrary file, in the
// charset the first byte chooses.
#include <cstdint>
#include <string>

#include "codes/unicode.h"
#include "fontx/bdf.h"
#include "fontx/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fontx::MemorySource source(bytes);
  const fontx::Reading reading = fontx::read(source);
  result::Result<fontx::Font, fontx::LoadError> font = fontx::load(reading, source);
  if (!font) return 0;
  fontx::BdfOptions options;
  options.unicode = data[0] & 1;
  options.mapping = data[0] & 2 ? codes::Mapping::jis0208 : codes::Mapping::cp932;
  options.unicode_codes = reading.unicode_codes;
  options.descent = (data[0] >> 2) % (font->height + 1);
  fontx::write_bdf(*font, options);
  return 0;
}
