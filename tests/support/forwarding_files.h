// A layer of the host's files for tests: every call goes to the files beneath, and a test
// overrides only the calls it changes. Locks and listings keep the interface's defaults, as
// a layer that does not offer them.
#pragma once

#include <string>

#include "pc/host_files.h"

namespace kdjtest {

class ForwardingFiles : public pc::HostFiles {
 public:
  explicit ForwardingFiles(pc::HostFiles& files) : files_(files) {}

  int open(const std::string& path, int flags, uint32_t mode) override {
    return files_.open(path, flags, mode);
  }
  int close(int fd) override { return files_.close(fd); }
  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override {
    return files_.read_at(fd, buffer, n, offset);
  }
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override {
    return files_.write_at(fd, data, n, offset);
  }
  int fstat(int fd, pc::HostStat& st) override { return files_.fstat(fd, st); }
  int stat(const std::string& path, pc::HostStat& st) override { return files_.stat(path, st); }
  int lstat(const std::string& path, pc::HostStat& st) override { return files_.lstat(path, st); }
  int rename(const std::string& from, const std::string& to) override {
    return files_.rename(from, to);
  }
  int unlink(const std::string& path) override { return files_.unlink(path); }
  int fchmod(int fd, uint32_t mode) override { return files_.fchmod(fd, mode); }
  bool may_write(const std::string& path) override { return files_.may_write(path); }

 private:
  pc::HostFiles& files_;
};

}  // namespace kdjtest
