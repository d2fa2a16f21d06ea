// Files as a Unix tool treats them: inputs opened without blocking and read in place, outputs
// written beside their name and renamed into place, never over an existing file unasked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fontx/reader.h"
#include "result/result.h"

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

// Why a file cannot be read or written; the message is the system's where the system refused.
enum class FileError : uint8_t {
  system,        // the system refused
  is_directory,  // a folder where a file is read or written
  not_regular,   // a FIFO, a device or another kind of file where none is taken
  too_large,     // standard input of more than kMaxStandardInput bytes
  exists,        // an output that exists, and no --force
  no_temporary,  // no new file can be made beside the output
};

// Opens a regular file for reading; a FIFO, a device or a directory is refused at once.
// "-" is standard input: read in place when it is a regular file, else read whole (at most
// kMaxStandardInput bytes).
result::Result<std::unique_ptr<InputFile>, FileError> open_input(const std::string& path);
// The input's name in messages: "standard input" for "-".
std::string input_name(const std::string& path);

// Writes `bytes` to `path`. A regular file (or a link) is written into a new file beside it,
// then renamed over it; an existing one is kept (it fails: exists) unless `force`, and a
// replaced file keeps its mode and, where the system allows, its owner. A character device
// or a FIFO (or a link to one) is written into as a stream; a directory or another kind of
// file is refused. A failed write removes the new file and leaves `path` as it was.
result::Result<void, FileError> write_output(const std::string& path, std::string_view bytes,
                                             bool force);

// SIGINT, SIGTERM and SIGHUP remove the temporary file of a write under way, then end the
// program as the signal does (the status 128 + the signal).
void clean_up_on_signals();

}  // namespace fonttool
