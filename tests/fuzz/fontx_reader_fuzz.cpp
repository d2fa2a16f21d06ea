// libFuzzer target: the FONTX2 library's reader on an arbitrary file: check, load, repair, and
// the repaired font written and read again, which must be sound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fontx/reader.h"
#include "fontx/repair.h"
#include "fontx/writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fontx::MemorySource source(bytes);
  const fontx::Reading reading = fontx::read(source);
  result::Result<fontx::Repaired, fontx::RepairError> repaired = fontx::repair(reading, source);
  if (!repaired) return 0;
  result::Result<std::string, fontx::WriteError> written = fontx::encode(repaired->font);
  if (!written) std::abort();  // repair made a font the writer refuses
  fontx::MemorySource again(*written);
  const fontx::Reading second = fontx::read(again);
  if (second.has(fontx::Severity::error) || second.has(fontx::Severity::warning)) std::abort();
  return 0;
}
