// libFuzzer target: the C header of an arbitrary file, named from its own bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fontx/c_header.h"
#include "fontx/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fontx::MemorySource source(bytes);
  const fontx::Reading reading = fontx::read(source);
  fontx::CHeaderOptions options;
  options.name = fontx::c_identifier(bytes.substr(0, 12));
  if (!fontx::is_c_identifier(options.name)) std::abort();
  options.source = bytes.substr(0, 20);
  options.is_static = size & 1;
  options.progmem = size & 2;
  fontx::CHeaderFacts facts{reading.name,           reading.width,       reading.height,
                            reading.code_type_byte, reading.block_count, reading.glyph_count};
  const std::string header = fontx::c_header(bytes, facts, options);
  // The comment cannot be closed early by the bytes it quotes.
  if (header.find("*/") != header.find(" */\n") + 1) std::abort();
  return 0;
}
