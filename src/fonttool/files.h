// Files as a Unix tool treats them: inputs opened without blocking and read in place, outputs
// written beside their name and renamed into place, never over an existing file unasked.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "fontx/reader.h"

namespace fonttool {

// A regular file read with pread, so only the bytes asked for are read.
class FileSource final : public fontx::Source {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  uint64_t size() const override { return size_; }
  bool read(uint64_t at, size_t n, char* out) const override;
  // The whole file; false when it cannot be read.
  bool read_all(std::string& bytes) const;

 private:
  int fd_;
  uint64_t size_;
};

// Opens a regular file for reading; a FIFO, a device or a directory is refused at once.
// nullptr with `error` ("is a directory", the system's message) when it cannot be read.
std::unique_ptr<FileSource> open_input(const std::string& path, std::string& error);

// Writes `bytes` to `path`: into a new file beside it, then renamed over it. An existing
// `path` is kept (false, `error` says so) unless `force`. A failed write removes the new file
// and leaves `path` as it was.
bool write_output(const std::string& path, std::string_view bytes, bool force, std::string& error);

}  // namespace fonttool
