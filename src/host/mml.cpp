#include "host/mml.h"

#include <cctype>
#include <cmath>

#include "codes/ascii.h"

namespace host {

namespace {

class Reader {
 public:
  explicit Reader(const pc::Bytes& s) : s_(s) {}
  bool done() {
    skip_blanks();
    return i_ >= s_.size();
  }
  char next() { return codes::upper_letter(s_[i_++]); }
  bool take(char c) {
    skip_blanks();
    if (i_ < s_.size() && codes::upper_letter(s_[i_]) == c) {
      ++i_;
      return true;
    }
    return false;
  }
  // A decimal number, or -1 when none follows.
  int number() {
    skip_blanks();
    if (i_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[i_]))) return -1;
    int n = 0;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      if (n < 10000) n = n * 10 + (s_[i_] - '0');
      ++i_;
    }
    return n;
  }
  int dots() {
    int n = 0;
    while (take('.')) ++n;
    return n;
  }

 private:
  void skip_blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  const pc::Bytes& s_;
  size_t i_ = 0;
};

double note_frequency(int number) {  // N46 is the A above middle C
  return 440.0 * std::pow(2.0, (number - 46) / 12.0);
}

}  // namespace

std::vector<Tone> parse_music(const pc::Bytes& music) {
  std::vector<Tone> tones;
  int length = 4, tempo = 120, octave = 4;
  double articulation = 7.0 / 8.0;
  Reader in(music);

  auto add = [&](double frequency, int len, int dots) {
    double seconds = 60.0 / tempo * 4.0 / len;
    double extra = seconds;
    for (int d = 0; d < dots; ++d) {
      extra /= 2;
      seconds += extra;
    }
    tones.push_back({frequency, seconds, frequency > 0 ? seconds * articulation : 0.0});
  };
  auto length_or_default = [&](Reader& r) {
    int n = r.number();
    return n >= 1 && n <= 64 ? n : length;
  };

  static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  while (!in.done()) {
    char c = in.next();
    if (c >= 'A' && c <= 'G') {
      int n = octave * 12 + kSemitone[c - 'A'] + 1;
      if (in.take('#') || in.take('+'))
        ++n;
      else if (in.take('-'))
        --n;
      int len = length_or_default(in);
      add(note_frequency(n), len, in.dots());
    } else if (c == 'N') {
      int n = in.number();
      int dots = in.dots();
      if (n >= 1 && n <= 84)
        add(note_frequency(n), length, dots);
      else if (n == 0)
        add(0, length, dots);
    } else if (c == 'P' || c == 'R') {
      int len = length_or_default(in);
      add(0, len, in.dots());
    } else if (c == 'L') {
      int n = in.number();
      if (n >= 1 && n <= 64) length = n;
    } else if (c == 'T') {
      int n = in.number();
      if (n >= 32 && n <= 255) tempo = n;
    } else if (c == 'O') {
      int n = in.number();
      if (n >= 0 && n <= 6) octave = n;
    } else if (c == '<') {
      if (octave > 0) --octave;
    } else if (c == '>') {
      if (octave < 6) ++octave;
    } else if (c == 'M') {
      if (in.take('N'))
        articulation = 7.0 / 8.0;
      else if (in.take('L'))
        articulation = 1.0;
      else if (in.take('S'))
        articulation = 3.0 / 4.0;
      else if (!in.take('F'))
        in.take('B');
    }
  }
  return tones;
}

}  // namespace host
