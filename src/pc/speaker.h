// The PC speaker, playing music-macro strings such as "L64T142O4C<A".
#pragma once

#include <functional>

#include "pc/bytes.h"
#include "pc/trace.h"

namespace pc {

class Speaker {
 public:
  explicit Speaker(Trace& trace) : trace_(trace) {}
  void play(const Bytes& music) {
    trace_.line("beep " + music);
    if (on_play) on_play(music);
  }
  std::function<void(const Bytes&)> on_play;  // host hook: make it audible

 private:
  Trace& trace_;
};

}  // namespace pc
