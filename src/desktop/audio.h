// The PC speaker on the host's sound device: music strings as square-wave notes.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host/mml.h"
#include "pc/bytes.h"

namespace desktop {

constexpr int kSampleRate = 44100;

// Signed 16-bit mono samples of the tones at kSampleRate.
std::vector<int16_t> square_wave(const std::vector<host::Tone>& tones);

class Audio {
 public:
  Audio() = default;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;
  ~Audio();

  // Queues the music and returns at once. Without a sound device nothing happens.
  void play(const pc::Bytes& music);
  // Waits until what is queued has sounded (at most max_ms), so an ending program's last
  // beep is heard.
  void drain(uint32_t max_ms);

 private:
  bool open();
  SDL_AudioDeviceID device_ = 0;
  bool tried_ = false;
};

}  // namespace desktop
