// The event trace: one line per platform event, for the headless runner and the tests.
#pragma once

#include <functional>
#include <string>

namespace pc {

class Trace {
 public:
  std::function<void(const std::string&)> sink;  // unset: events are dropped
  void line(const std::string& text) const {
    if (sink) sink(text);
  }
  // Whether lines go anywhere: a line costly to build is built only then.
  bool on() const { return static_cast<bool>(sink); }
  static std::string hex(unsigned value, int digits = 2);
};

}  // namespace pc
