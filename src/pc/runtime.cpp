#include "pc/runtime.h"

namespace pc {

void Runtime::raise(int code) {
  if (!error_handler) throw RuntimeFault(code);
  error_handler(code);
}

uint16_t Runtime::open(const Bytes& path, Access access) {
  uint16_t handle = 0;
  if (int e = dos_.open(path, access, handle)) raise(e);
  return handle;
}

uint16_t Runtime::create(const Bytes& path) {
  uint16_t handle = 0;
  if (int e = dos_.create(path, handle)) raise(e);
  return handle;
}

Bytes Runtime::read_at(uint16_t handle, uint32_t offset, uint32_t n) {
  Bytes data(n, '\0');
  if (int e = dos_.seek(handle, offset)) {
    raise(e);
    return data;
  }
  uint32_t got = 0;
  if (int e = dos_.read(handle, reinterpret_cast<uint8_t*>(data.data()), n, got)) raise(e);
  return data;
}

void Runtime::write_at(uint16_t handle, uint32_t offset, const Bytes& data) {
  if (int e = dos_.seek(handle, offset)) {
    raise(e);
    return;
  }
  write(handle, data);
}

void Runtime::write_over(uint16_t handle, uint32_t offset, const Bytes& data, const Bytes& seen) {
  if (seen.size() != data.size()) throw std::invalid_argument("write_over: seen and data differ");
  if (int e = dos_.seek(handle, offset)) {
    raise(e);
    return;
  }
  if (int e = dos_.write_over(handle, reinterpret_cast<const uint8_t*>(data.data()),
                              static_cast<uint32_t>(data.size()),
                              reinterpret_cast<const uint8_t*>(seen.data())))
    raise(e);
}

void Runtime::write(uint16_t handle, const Bytes& data) {
  if (int e = dos_.write(handle, reinterpret_cast<const uint8_t*>(data.data()),
                         static_cast<uint32_t>(data.size())))
    raise(e);
}

uint32_t Runtime::length(uint16_t handle) {
  uint32_t n = 0;
  if (int e = dos_.length(handle, n)) raise(e);
  return n;
}

void Runtime::close(uint16_t handle) {
  if (int e = dos_.close(handle)) raise(e);
}

}  // namespace pc
