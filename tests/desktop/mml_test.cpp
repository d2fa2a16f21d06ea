// Music strings to notes: frequencies and lengths.
#include "host/mml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/audio.h"

namespace {

using host::parse_music;
using host::Tone;

TEST(Music, ErrorBeep) {
  auto tones = parse_music("L64T142O4C<A");
  ASSERT_EQ(tones.size(), 2u);
  double length = 60.0 / 142 * 4 / 64;
  EXPECT_NEAR(tones[0].frequency, 523.25, 0.01);  // C above middle C
  EXPECT_NEAR(tones[1].frequency, 440.0, 0.01);   // an octave lower: A
  for (const Tone& t : tones) {
    EXPECT_NEAR(t.seconds, length, 1e-9);
    EXPECT_NEAR(t.sounding, length * 7 / 8, 1e-9);
  }
}

TEST(Music, NotesAndLengths) {
  struct Case {
    const char* music;
    double frequency;  // of the last tone; 0 a rest
    double seconds;
    double sounding;
  };
  const Case cases[] = {
      {"O3A", 440.0, 0.5, 0.4375},    // defaults: T120 L4, normal articulation
      {"O3C", 261.63, 0.5, 0.4375},   // middle C
      {"o3 c", 261.63, 0.5, 0.4375},  // lower case, blanks
      {"C", 523.25, 0.5, 0.4375},     // octave 4 by default
      {"O3C#", 277.18, 0.5, 0.4375},
      {"O3C+", 277.18, 0.5, 0.4375},
      {"O3D-", 277.18, 0.5, 0.4375},
      {"O3B", 493.88, 0.5, 0.4375},
      {"O3A8", 440.0, 0.25, 0.21875},  // a length after the note
      {"L8O3A", 440.0, 0.25, 0.21875},
      {"L8O3A2", 440.0, 1.0, 0.875},      // the note's own length wins
      {"O3A.", 440.0, 0.75, 0.65625},     // a dot adds half
      {"O3A..", 440.0, 0.875, 0.765625},  // a second dot a quarter
      {"T60O3A", 440.0, 1.0, 0.875},
      {"T240L16O3A", 440.0, 0.0625, 0.0546875},
      {"N46", 440.0, 0.5, 0.4375},
      {"N37", 261.63, 0.5, 0.4375},
      {"N1", 32.70, 0.5, 0.4375},     // C of octave 0
      {"N84", 3951.07, 0.5, 0.4375},  // B of octave 6
      {"N0", 0.0, 0.5, 0.0},
      {"P4", 0.0, 0.5, 0.0},
      {"R2", 0.0, 1.0, 0.0},
      {"L16P", 0.0, 0.125, 0.0},
      {"MLO3A", 440.0, 0.5, 0.5},    // legato: sounds the whole length
      {"MSO3A", 440.0, 0.5, 0.375},  // staccato: three quarters
      {"MSMNO3A", 440.0, 0.5, 0.4375},
      {"MFMBO3A", 440.0, 0.5, 0.4375},
      {"O3>A", 880.0, 0.5, 0.4375},
      {"O0<<C", 32.70, 0.5, 0.4375},   // octaves stop at 0
      {"O6>>C", 2093.0, 0.5, 0.4375},  // and at 6
      {"O9O3A", 440.0, 0.5, 0.4375},   // out of range: ignored
      {"L0L65O3A", 440.0, 0.5, 0.4375},
      {"T20T300O3A", 440.0, 0.5, 0.4375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    auto tones = parse_music(c.music);
    ASSERT_FALSE(tones.empty());
    EXPECT_NEAR(tones.back().frequency, c.frequency, 0.01);
    EXPECT_NEAR(tones.back().seconds, c.seconds, 1e-9);
    EXPECT_NEAR(tones.back().sounding, c.sounding, 1e-9);
  }
}

TEST(Music, CommandsMakeNoTones) {
  EXPECT_TRUE(parse_music("").empty());
  EXPECT_TRUE(parse_music("L8T200O2<>MLMN").empty());
  EXPECT_TRUE(parse_music("N85 N99 X;").empty());
  EXPECT_EQ(parse_music("CDEFGAB").size(), 7u);
}

TEST(Music, SquareWaveSoundsAtTheNotesPitchForItsLength) {
  std::vector<Tone> tones = {{441.0, 0.5, 0.25}, {0.0, 0.1, 0.0}};
  auto samples = desktop::square_wave(tones);
  ASSERT_EQ(samples.size(), static_cast<size_t>(0.6 * desktop::kSampleRate));
  size_t sounding = static_cast<size_t>(0.25 * desktop::kSampleRate);
  int flips = 0;
  for (size_t i = 1; i < sounding; ++i)
    if ((samples[i] > 0) != (samples[i - 1] > 0)) ++flips;
  EXPECT_NEAR(flips, 2 * 441 * 0.25, 2);
  for (size_t i = sounding; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
  for (size_t i = 0; i < sounding; ++i) ASSERT_NE(samples[i], 0) << i;
}

}  // namespace
