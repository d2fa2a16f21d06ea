// The host's files as the page sees them: the real (in-memory) file system of the page,
// with a record of the files the program wrote, so that the page can offer each one once it
// is complete. A file written in place counts when it is written; a new file, made under a
// hidden name of its own, when it is renamed onto its name.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/host_files.h"

namespace web {

class WrittenFiles final : public pc::HostFiles {
 public:
  // The files written or renamed into place since the last call, each once (absolute paths).
  std::vector<std::string> take_written();

  int open(const std::string& path, int flags, uint32_t mode) override;
  int close(int fd) override;
  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override;
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override;
  int fstat(int fd, pc::HostStat& st) override { return files_.fstat(fd, st); }
  int stat(const std::string& path, pc::HostStat& st) override { return files_.stat(path, st); }
  int lstat(const std::string& path, pc::HostStat& st) override { return files_.lstat(path, st); }
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int fchmod(int fd, uint32_t mode) override { return files_.fchmod(fd, mode); }
  bool may_write(const std::string& path) override { return files_.may_write(path); }

 private:
  struct Opened {
    std::string path;
    bool new_file = false;  // made exclusively under a name of its own: not complete yet
  };
  std::string absolute(const std::string& path) const;

  pc::PosixFiles files_;
  std::map<int, Opened> open_;
  std::set<std::string> written_;
};

}  // namespace web
