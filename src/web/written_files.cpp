#include "web/written_files.h"

#include <fcntl.h>
#include <unistd.h>

namespace web {

std::string WrittenFiles::absolute(const std::string& path) const {
  if (!path.empty() && path[0] == '/') return path;
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd)) return path;
  const std::string dir = cwd;
  return (dir == "/" ? "" : dir) + "/" + path;
}

std::vector<std::string> WrittenFiles::take_written() {
  std::vector<std::string> paths(written_.begin(), written_.end());
  written_.clear();
  return paths;
}

int WrittenFiles::open(const std::string& path, int flags, uint32_t mode) {
  const int fd = files_.open(path, flags, mode);
  if (fd >= 0) open_[fd] = {absolute(path), (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0};
  return fd;
}

int WrittenFiles::close(int fd) {
  open_.erase(fd);
  return files_.close(fd);
}

int64_t WrittenFiles::read_at(int fd, void* buffer, size_t n, int64_t offset) {
  return files_.read_at(fd, buffer, n, offset);
}

int64_t WrittenFiles::write_at(int fd, const void* data, size_t n, int64_t offset) {
  const int64_t r = files_.write_at(fd, data, n, offset);
  auto it = open_.find(fd);
  if (r >= 0 && it != open_.end() && !it->second.new_file) written_.insert(it->second.path);
  return r;
}

int WrittenFiles::rename(const std::string& from, const std::string& to) {
  const int r = files_.rename(from, to);
  if (r == 0) {
    written_.erase(absolute(from));
    written_.insert(absolute(to));
  }
  return r;
}

int WrittenFiles::unlink(const std::string& path) {
  const int r = files_.unlink(path);
  if (r == 0) written_.erase(absolute(path));
  return r;
}

}  // namespace web
