// Music-macro strings as BASIC's PLAY reads them, e.g. "L64T142O4C<A".
#pragma once

#include <vector>

#include "pc/bytes.h"

namespace host {

struct Tone {
  double frequency = 0;  // Hz; 0 for a rest
  double seconds = 0;    // the note's whole length
  double sounding = 0;   // the part of it that sounds (articulation), <= seconds
};

// L n length (1/n of a whole note, default 4), T n tempo (quarter notes a minute, default
// 120), O n octave (0 to 6, default 4; middle C starts octave 3), < and > octave down/up,
// notes A to G with # or + (sharp) and - (flat) and an optional length, N n note number
// (1 to 84, 0 a rest), P n and R n rests, dots lengthening by half each time, MN/ML/MS
// articulation (7/8, all, 3/4), MF/MB ignored. Anything else is skipped.
std::vector<Tone> parse_music(const pc::Bytes& music);

}  // namespace host
