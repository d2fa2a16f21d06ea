// libFuzzer target: an arbitrary file opened as a font, browsed on page 0 and on the last
// page, shown in the information screen, and rebuilt from its own code space.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/pc.h"
#include "startup/entry.h"

namespace {

namespace fs = std::filesystem;

struct Key {
  std::string bytes;
  uint8_t shift = 0;
};

std::string ext(uint8_t scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

void write(const fs::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A tiny driver font: 8 x 16 single-byte and 16 x 16 double-byte glyphs for every code.
std::string driver_font_single() {
  std::string f = "FONTX2DRIVER8 ";
  f.resize(14);
  f += static_cast<char>(8);
  f += static_cast<char>(16);
  f += static_cast<char>(0);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r) f += static_cast<char>((c * 7 + r * 13) & 0xFF);
  return f;
}

std::string driver_font_double() {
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

struct Setup {
  fs::path dir;
  std::string fonts;
  Setup() {
    dir = fs::temp_directory_path() / ("kdj-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    write(dir / "drv8.fnt", driver_font_single());
    write(dir / "drv16.fnt", driver_font_double());
    fonts = (dir / "drv8.fnt").string() + ":" + (dir / "drv16.fnt").string();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const fs::path font = setup.dir / "F.FNT";
  write(font, std::string(reinterpret_cast<const char*>(data), size));
  fs::remove(setup.dir / "F.NEW");

  pc::PcConfig config;
  config.fonts = setup.fonts;
  pc::Pc machine(config);
  machine.dos.on_stdout = [](const std::string&) {};
  machine.dos.on_console = [](const std::string&) {};

  std::deque<Key> keys = {
      {"\t"},   {" "},                   // information screen, closed by any key
      {"\x11"}, {"C"},                   // Ctrl-Q C: the last character of the font
      {"\x11"}, {"\x10"},                // Ctrl-Q Ctrl-P: the code map
      {" "},    {ext(0x4B)},             // toggle a code and toggle it back: changed
      {" "},    {"\r", pc::kLeftShift},  // Shift+Enter: rebuild
      {"\x1B"}, {"y"},                   // leave the program
  };
  machine.keyboard.on_empty = [&](bool) {
    if (keys.empty()) throw pc::PowerOff{};
    machine.keyboard.push(keys.front().bytes, keys.front().shift);
    keys.pop_front();
  };
  try {
    kdj::run_program(machine, font.string());
  } catch (const pc::PowerOff&) {
    machine.dos.close_all();
  }
  return 0;
}
