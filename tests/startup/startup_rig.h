// A program on its own emulated PC, with standard output, the console and the trace kept.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "program/program.h"
#include "startup/error_trap.h"
#include "support/replay.h"

namespace kdjtest {

struct StartupRig {
  explicit StartupRig(pc::PcConfig config = {}) : machine(config), p(machine) {
    machine.dos.on_stdout = [this](const std::string& s) { out += s; };
    machine.dos.on_console = [this](const std::string& s) { console += s; };
    machine.trace.sink = [this](const std::string& line) { trace.push_back(line); };
  }
  ~StartupRig() {
    // The machine outlives what the hooks write into.
    machine.runtime.error_handler = nullptr;
    machine.trace.sink = nullptr;
    machine.dos.on_stdout = nullptr;
    machine.dos.on_console = nullptr;
  }

  // Runs `body`; true when it ended the program (threw ProgramEnd).
  bool ends(const std::function<void()>& body) {
    try {
      body();
    } catch (const kdj::ProgramEnd&) {
      return true;
    }
    return false;
  }
  // The trace lines that are not file reads (the loader's reads are checked elsewhere).
  std::vector<std::string> events() const {
    std::vector<std::string> e;
    for (const auto& l : trace)
      if (l.rfind("read ", 0) != 0) e.push_back(l);
    return e;
  }

  pc::Pc machine;
  kdj::Program p;
  std::string out, console;
  std::vector<std::string> trace;
};

inline pc::PcConfig with_modes(std::vector<uint8_t> modes, bool ime = true) {
  pc::PcConfig c;
  c.video.graphics_modes = std::move(modes);
  c.ime = ime;
  return c;
}

// Whether the font driver offers the two text fonts the program needs to get past start-up.
inline bool font_driver_ready() {
  pc::Pc machine;
  uint16_t status = 0;
  return machine.fonts.query(pc::GlyphKind::single_byte, 8, 16, status) != nullptr &&
         machine.fonts.query(pc::GlyphKind::double_byte, 16, 16, status) != nullptr;
}

// A directory bind-mounted read-only onto a second directory, for real refused writes.
// ok() is false where the host does not allow the mount (not root).
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::filesystem::path& source) : target_(source.string() + "-ro") {
    std::filesystem::create_directory(target_);
    if (::mount(source.c_str(), target_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    ok_ =
        ::mount(nullptr, target_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyMount() {
    if (mounted_) ::umount(target_.c_str());
    std::error_code ec;
    std::filesystem::remove(target_, ec);  // the empty mount point
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& path() const { return target_; }

 private:
  std::filesystem::path target_;
  bool mounted_ = false, ok_ = false;
};

}  // namespace kdjtest
