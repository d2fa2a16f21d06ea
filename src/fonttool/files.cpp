#include "fonttool/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace fonttool {

namespace {

std::string system_error(int number) {
  return std::strerror(number);
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, std::string_view bytes, int& failure) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

FileSource::~FileSource() {
  ::close(fd_);
}

bool FileSource::read(uint64_t at, size_t n, char* out) const {
  if (at > size_ || n > size_ - at) return false;
  while (n > 0) {
    ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;  // an error, or the file shrank under us
    out += got;
    at += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool FileSource::read_all(std::string& bytes) const {
  bytes.resize(static_cast<size_t>(size_));
  return read(0, bytes.size(), bytes.data());
}

std::unique_ptr<FileSource> open_input(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = system_error(errno);
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = system_error(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? "is a directory" : "not a regular file";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size));
}

bool write_output(const std::string& path, std::string_view bytes, bool force, std::string& error) {
  struct stat st;
  if (!force && ::lstat(path.c_str(), &st) == 0) {
    error = "exists; --force replaces it";
    return false;
  }
  // The base name is shortened so that a name at the length limit still has a temporary name.
  std::string pattern = directory_of(path) + "/." + base_of(path).substr(0, 64) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = "cannot write beside it: " + system_error(errno);
    return false;
  }
  const std::string temp(name.data());
  mode_t mask = ::umask(0);
  ::umask(mask);
  int failure = 0;
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0 || (failure = errno, false);
  ok = ok && write_all(fd, bytes, failure);
  ok = ok && (::fsync(fd) == 0 || (failure = errno, false));
  if (::close(fd) != 0 && ok) {
    failure = errno;
    ok = false;
  }
  if (ok) {
    if (force) {
      ok = ::rename(temp.c_str(), path.c_str()) == 0 || (failure = errno, false);
    } else if (::link(temp.c_str(), path.c_str()) == 0) {
      ::unlink(temp.c_str());  // the new name holds the file
      return true;
    } else if (errno == EEXIST) {
      ::unlink(temp.c_str());
      error = "exists; --force replaces it";
      return false;
    } else {
      // A file system without hard links: the check above has to do.
      ok = ::rename(temp.c_str(), path.c_str()) == 0 || (failure = errno, false);
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = system_error(failure);
  }
  return ok;
}

}  // namespace fonttool
