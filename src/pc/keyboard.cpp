#include "pc/keyboard.h"

namespace pc {

bool Keyboard::fetch(bool waiting, Bytes& key) {
  if (on_read) on_read();
  if (buffer_.empty()) {
    // The program found the buffer empty: a key's momentary Shift ends here.
    transient_ = 0;
    if (on_empty) on_empty(waiting);
  }
  if (buffer_.empty()) return false;
  key = std::move(buffer_.front().key);
  transient_ |= buffer_.front().shift;
  buffer_.pop_front();
  return true;
}

Bytes Keyboard::read() {
  Bytes key;
  fetch(false, key);
  return key;
}

Bytes Keyboard::read_waiting() {
  Bytes key;
  while (!fetch(true, key)) {
  }
  return key;
}

void Keyboard::flush() {
  buffer_.clear();
}

}  // namespace pc
