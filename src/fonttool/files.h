// Files as a Unix tool treats them: inputs opened without blocking and read in place, outputs
// written beside their name and renamed into place, never over an existing file unasked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fontx/reader.h"

namespace fonttool {

// Standard input read whole is held in memory up to this many bytes.
constexpr uint64_t kMaxStandardInput = uint64_t{256} << 20;

// An input: random access to its bytes.
class InputFile : public fontx::Source {
 public:
  // The whole file; false when it cannot be read.
  bool read_all(std::string& bytes) const;
};

// A regular file read with pread, so only the bytes asked for are read.
class FileSource final : public InputFile {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  uint64_t size() const override { return size_; }
  bool read(uint64_t at, size_t n, char* out) const override;

 private:
  int fd_;
  uint64_t size_;
};

// Opens a regular file for reading; a FIFO, a device or a directory is refused at once.
// "-" is standard input: read in place when it is a regular file, else read whole (at most
// kMaxStandardInput bytes). nullptr with `error` ("is a directory", the system's message)
// when it cannot be read.
std::unique_ptr<InputFile> open_input(const std::string& path, std::string& error);
// The input's name in messages: "standard input" for "-".
std::string input_name(const std::string& path);

// Writes `bytes` to `path`. A regular file (or a link) is written into a new file beside it,
// then renamed over it; an existing one is kept (false, `error` says so) unless `force`, and
// a replaced file keeps its mode and, where the system allows, its owner. A character device
// or a FIFO (or a link to one) is written into as a stream; a directory or another kind of
// file is refused. A failed write removes the new file and leaves `path` as it was.
bool write_output(const std::string& path, std::string_view bytes, bool force, std::string& error);

// SIGINT, SIGTERM and SIGHUP remove the temporary file of a write under way, then end the
// program as the signal does (the status 128 + the signal).
void clean_up_on_signals();

}  // namespace fonttool
