// An in-process program on its own emulated PC, fed keys one at a time as it reads them,
// with the video memory kept at every key request.
#pragma once

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "program/program.h"
#include "screen/keys.h"
#include "support/screen.h"
#include "support/screens.h"

namespace kdjtest {

using Screen = std::array<uint8_t, pc::kVideoMemorySize>;

struct Rig {
  pc::Pc machine{screen_config()};
  kdj::Program p{machine};
  std::deque<std::string> keys;
  std::vector<Screen> at_key;  // the screen each time the program found no key waiting
  int reads_without_key = 0;

  Rig() {
    machine.keyboard.on_empty = [this](bool) {
      at_key.push_back(machine.video.memory);
      if (keys.empty()) {
        // A loop that keeps polling without keys would never end the test.
        if (++reads_without_key > 100000) throw pc::PowerOff{};
        return;
      }
      reads_without_key = 0;
      machine.keyboard.push(keys.front());
      keys.pop_front();
    };
  }
  void type(std::initializer_list<std::string> k) { keys.insert(keys.end(), k); }
  Memory screen() const { return machine.video.memory; }
};

// One-byte keys; the extended ones are the program's (screen/keys.h).
inline const std::string kEnter = "\r", kEsc = "\x1b", kTab = "\t";
namespace key = kdj::key;

}  // namespace kdjtest
