#include "desktop/audio.h"

#include <cmath>
#include <cstdio>

#include "desktop/quiet_stderr.h"

namespace desktop {

std::vector<int16_t> square_wave(const std::vector<host::Tone>& tones) {
  constexpr int16_t kLevel = 6000;
  std::vector<int16_t> samples;
  for (const host::Tone& tone : tones) {
    auto total = static_cast<size_t>(std::lround(tone.seconds * kSampleRate));
    auto sounding = static_cast<size_t>(std::lround(tone.sounding * kSampleRate));
    if (sounding > total) sounding = total;
    double half_period = tone.frequency > 0 ? kSampleRate / (2.0 * tone.frequency) : 0;
    for (size_t i = 0; i < total; ++i) {
      int16_t v = 0;
      if (i < sounding && half_period > 0)
        v = (static_cast<long>(i / half_period) % 2) ? -kLevel : kLevel;
      samples.push_back(v);
    }
  }
  return samples;
}

Audio::~Audio() {
  QuietStderr quiet;
  if (device_) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  QuietStderr quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_) SDL_PauseAudioDevice(device_, 0);
  return device_ != 0;
}

void Audio::play(const pc::Bytes& music) {
  if (!open()) return;
  std::vector<int16_t> samples = square_wave(host::parse_music(music));
  if (!samples.empty())
    SDL_QueueAudio(device_, samples.data(), static_cast<uint32_t>(samples.size() * 2));
}

void Audio::drain(uint32_t max_ms) {
  if (!device_) return;
  for (uint32_t waited = 0; waited < max_ms && SDL_GetQueuedAudioSize(device_) > 0; waited += 10)
    SDL_Delay(10);
  SDL_Delay(50);  // what the device has taken but not yet sounded
}

}  // namespace desktop
