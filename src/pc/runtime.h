// The run-time environment's file statements (OPEN, GET, PUT, SEEK, CLOSE): they call the
// raw DOS services and raise a failure to the installed error handler, which either returns
// (the statement then completes doing nothing more) or unwinds. Without a handler a failure
// throws RuntimeFault.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "pc/bytes.h"
#include "pc/dos.h"

namespace pc {

struct RuntimeFault : std::runtime_error {
  explicit RuntimeFault(int c) : std::runtime_error("run-time error"), code(c) {}
  int code;
};

class Runtime {
 public:
  explicit Runtime(Dos& dos) : dos_(dos) {}

  std::function<void(int code)> error_handler;  // ON ERROR: returns to resume next
  void raise(int code);

  // Each returns after a resumed failure with a neutral value (handle 0, zero bytes).
  uint16_t open(const Bytes& path, Access access);
  uint16_t create(const Bytes& path);
  // Reads n bytes at 0-based offset; bytes past the end of the file read as 0.
  Bytes read_at(uint16_t handle, uint32_t offset, uint32_t n);
  void write_at(uint16_t handle, uint32_t offset, const Bytes& data);
  // As write_at, over bytes the program saw as `seen` (as long as data): see Dos::write_over.
  void write_over(uint16_t handle, uint32_t offset, const Bytes& data, const Bytes& seen);
  void write(uint16_t handle, const Bytes& data);  // at the current position
  uint32_t length(uint16_t handle);
  void close(uint16_t handle);
  void close_all() { dos_.close_all(); }

 private:
  Dos& dos_;
};

}  // namespace pc
