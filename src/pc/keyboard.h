// The BIOS keyboard: the type-ahead buffer of keys and the shift flags byte 0040h:0017h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "pc/bytes.h"

namespace pc {

// Shift flag bits of 0040h:0017h.
constexpr uint8_t kRightShift = 0x01;
constexpr uint8_t kLeftShift = 0x02;
constexpr uint8_t kCtrl = 0x04;
constexpr uint8_t kAlt = 0x08;

// A key as the buffer holds it: one byte, 00h and a scan code for an extended key. A
// double-byte character is two keys, the lead byte and then the trail byte.
struct KeyEntry {
  Bytes key;
  uint8_t shift = 0;  // held from the moment the key is read until the buffer is found empty
};

class Keyboard {
 public:
  // Host side.
  void push(Bytes key, uint8_t shift = 0) { buffer_.push_back({std::move(key), shift}); }
  void set_held(uint8_t flags) { held_ = flags; }
  uint8_t held() const { return held_; }
  bool empty() const { return buffer_.empty(); }
  // Called when the program reads and finds the buffer empty; the host may push keys.
  // `waiting` is true for a read that waits. It may throw to end the program.
  std::function<void(bool waiting)> on_empty;
  // Machine side: called as each read begins (the PC lets DOS know that the program may
  // have waited).
  std::function<void()> on_read;

  // Program side.
  Bytes read();          // does not wait: empty when no key is pending
  Bytes read_waiting();  // waits for a key
  void flush();          // DOS 0Ch
  uint8_t shift_flags() const { return held_ | transient_; }

 private:
  bool fetch(bool waiting, Bytes& key);
  std::deque<KeyEntry> buffer_;
  uint8_t held_ = 0;
  uint8_t transient_ = 0;
};

}  // namespace pc
