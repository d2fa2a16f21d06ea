// What the fuzz targets share: the emulated PC with the input as its font, held in memory,
// a small driver font, and a program run on a list of keys.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/host_files.h"
#include "pc/pc.h"
#include "run/run.h"
#include "support/keys.h"

namespace kdjfuzz {

namespace fs = std::filesystem;

struct Key {
  std::string bytes;
  uint8_t shift = 0;
};

using kdjtest::ext;

// A tiny driver font: 8 x 16 single-byte and 16 x 16 double-byte glyphs for every code.
inline std::string driver_font_single() {
  std::string f = "FONTX2DRIVER8 ";
  f.resize(14);
  f += static_cast<char>(8);
  f += static_cast<char>(16);
  f += static_cast<char>(0);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r) f += static_cast<char>((c * 7 + r * 13) & 0xFF);
  return f;
}

inline std::string driver_font_double() {
  std::string f = "FONTX2DRIVER16";
  f += static_cast<char>(16);
  f += static_cast<char>(16);
  f += static_cast<char>(1);
  f += static_cast<char>(1);
  f += std::string("\x40\x81\xBE\x84", 4);  // one block 8140h..84BEh
  uint32_t codes = 0x84BE - 0x8140 + 1;
  for (uint32_t i = 0; i < codes; ++i)
    for (int b = 0; b < 32; ++b) f += static_cast<char>((i + b * 3) & 0xFF);
  return f;
}

// The driver's fonts, written once a process (the font driver reads the host's files) into a
// folder removed when the process ends.
class DriverFonts {
 public:
  DriverFonts() : dir_(fs::temp_directory_path() / ("kdj-fuzz-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    const std::string single = driver_font_single(), dbl = driver_font_double();
    std::ofstream(dir_ / "drv8.fnt", std::ios::binary)
        .write(single.data(), static_cast<std::streamsize>(single.size()));
    std::ofstream(dir_ / "drv16.fnt", std::ios::binary)
        .write(dbl.data(), static_cast<std::streamsize>(dbl.size()));
    list_ = (dir_ / "drv8.fnt").string() + ":" + (dir_ / "drv16.fnt").string();
  }
  ~DriverFonts() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const std::string& list() const { return list_; }

 private:
  fs::path dir_;
  std::string list_;
};

inline const std::string& driver_fonts() {
  static const DriverFonts fonts;
  return fonts.list();
}

// Runs the program on F.FNT, the input, in memory, with the keys; the files afterwards.
inline std::shared_ptr<pc::MemoryFiles> run_on(const uint8_t* data, size_t size,
                                               std::deque<Key> keys) {
  auto files = std::make_shared<pc::MemoryFiles>();
  files->put("F.FNT", std::string(reinterpret_cast<const char*>(data), size));
  pc::PcConfig config;
  config.fonts = driver_fonts();
  config.dos.files = files;
  pc::Pc machine(config);
  // Standard output and the console go nowhere (unset: not even converted to UTF-8).
  machine.keyboard.on_empty = [&](bool) {
    if (keys.empty()) throw pc::PowerOff{};
    machine.keyboard.push(keys.front().bytes, keys.front().shift);
    keys.pop_front();
  };
  try {
    kdj::run_program(machine, "F.FNT");
  } catch (const pc::PowerOff&) {
    machine.dos.close_all();
  }
  return files;
}

}  // namespace kdjfuzz
