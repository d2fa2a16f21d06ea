#include "fonttool/files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "paths/paths.h"

namespace fonttool {

namespace {

using result::error;
using Opened = result::Result<std::unique_ptr<InputFile>, FileError>;
using Written = result::Result<void, FileError>;

result::Error<FileError> system_error(int number) {
  return {FileError::system, std::strerror(number)};
}

bool write_all(int fd, std::string_view bytes, int& failure) {
  while (!bytes.empty()) {
    // Pieces of a few MB, so that a signal is taken between them.
    ssize_t n = ::write(fd, bytes.data(), std::min<size_t>(bytes.size(), size_t{1} << 22));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Standard input that is not a regular file, read whole.
class BufferSource final : public InputFile {
 public:
  explicit BufferSource(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t at, size_t n, char* out) const override {
    return fontx::MemorySource(bytes_).read(at, n, out);
  }

 private:
  std::string bytes_;
};

Opened open_standard_input() {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) return system_error(errno);
  if (S_ISDIR(st.st_mode)) return error(FileError::is_directory, "is a directory");
  if (S_ISREG(st.st_mode)) {
    int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return system_error(errno);
    return std::unique_ptr<InputFile>(
        std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size)));
  }
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error(errno);
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > kMaxStandardInput)
      return error(FileError::too_large, "holds more than " +
                                             std::to_string(kMaxStandardInput >> 20) +
                                             " MiB; name the file instead");
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return std::unique_ptr<InputFile>(std::make_unique<BufferSource>(std::move(bytes)));
}

// The temporary file of the write under way, for the signal handler: a name in a fixed
// buffer, since a handler may not allocate.
struct PendingTemporary {
  char name[PATH_MAX + 80] = {};
  volatile sig_atomic_t active = 0;
};
PendingTemporary pending;  // the one piece of process state a signal handler can reach

constexpr int kCleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void on_signal(int signal) {
  if (pending.active) ::unlink(pending.name);
  // The handler was reset to the default on entry (SA_RESETHAND), and SA_NODEFER lets the
  // signal end the program at once, as it would have without a handler.
  ::raise(signal);
}

// Blocks the cleaned signals for the lifetime of the object, so that a temporary file is
// never created or renamed without the handler knowing of it.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanedSignals) sigaddset(&set, s);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

// Writes into a character device or a FIFO as it is.
Written write_stream(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return system_error(errno);
  int failure = 0;
  bool ok = write_all(fd, bytes, failure);
  if (::close(fd) != 0 && ok) {
    failure = errno;
    ok = false;
  }
  if (!ok) return system_error(failure);
  return {};
}

}  // namespace

bool InputFile::read_all(std::string& bytes) const {
  bytes.resize(static_cast<size_t>(size()));
  return read(0, bytes.size(), bytes.data());
}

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

std::string input_name(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

Opened open_input(const std::string& path) {
  if (path == "-") return open_standard_input();
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return system_error(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int failure = errno;
    ::close(fd);
    return system_error(failure);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return error(FileError::is_directory, "is a directory");
    return error(FileError::not_regular, "not a regular file");
  }
  return std::unique_ptr<InputFile>(
      std::make_unique<FileSource>(fd, static_cast<uint64_t>(st.st_size)));
}

Written write_output(const std::string& path, std::string_view bytes, bool force) {
  struct stat st;
  const bool exists = ::lstat(path.c_str(), &st) == 0;
  if (exists) {
    // A link to a device, a FIFO or a folder (/dev/stderr) is taken as what it names.
    struct stat target;
    const mode_t kind =
        S_ISLNK(st.st_mode) && ::stat(path.c_str(), &target) == 0 ? target.st_mode : st.st_mode;
    if (S_ISDIR(kind)) return error(FileError::is_directory, "is a directory");
    if (S_ISCHR(kind) || S_ISFIFO(kind)) return write_stream(path, bytes);
    if (!S_ISREG(kind) && !S_ISLNK(st.st_mode))
      return error(FileError::not_regular,
                   "is neither a regular file, a device nor a FIFO; nothing written");
    if (!force) return error(FileError::exists, "exists; --force replaces it");
  }
  // The base name is shortened so that a name at the length limit still has a temporary name.
  const std::string pattern =
      paths::folder_of(path) + "/." + paths::name_of(path).substr(0, 64) + ".XXXXXX";
  if (pattern.size() >= sizeof pending.name)
    return error(FileError::no_temporary,
                 "cannot write beside it: " + system_error(ENAMETOOLONG).message);
  int fd;
  {
    SignalsHeld held;
    std::memcpy(pending.name, pattern.c_str(), pattern.size() + 1);
    fd = ::mkostemp(pending.name, O_CLOEXEC);
    if (fd >= 0) pending.active = 1;
  }
  if (fd < 0)
    return error(FileError::no_temporary, "cannot write beside it: " + system_error(errno).message);
  const std::string temp(pending.name);
  auto forget = [&] {
    SignalsHeld held;
    pending.active = 0;
  };
  int failure = 0;
  bool ok = true;
  if (exists && S_ISREG(st.st_mode)) {
    // The owner first: a change of owner clears the set-user-ID bits that the mode restores.
    // Only the system may give a file away; where it refuses, the new file stays ours.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    ok = ::fchmod(fd, st.st_mode & 07777) == 0 || (failure = errno, false);
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0 || (failure = errno, false);
  }
  ok = ok && write_all(fd, bytes, failure);
  ok = ok && (::fsync(fd) == 0 || (failure = errno, false));
  if (::close(fd) != 0 && ok) {
    failure = errno;
    ok = false;
  }
  if (ok) {
    SignalsHeld held;
    if (force) {
      ok = ::rename(temp.c_str(), path.c_str()) == 0 || (failure = errno, false);
    } else if (::link(temp.c_str(), path.c_str()) == 0) {
      ::unlink(temp.c_str());  // the new name holds the file
      pending.active = 0;
      return {};
    } else if (errno == EEXIST) {
      ::unlink(temp.c_str());
      pending.active = 0;
      return error(FileError::exists, "exists; --force replaces it");
    } else {
      // A file system without hard links: the check above has to do.
      ok = ::rename(temp.c_str(), path.c_str()) == 0 || (failure = errno, false);
    }
    if (ok) pending.active = 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    forget();
    return system_error(failure);
  }
  return {};
}

void clean_up_on_signals() {
  for (int s : kCleanedSignals) {
    struct sigaction old;
    if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;  // nohup
    struct sigaction action = {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(s, &action, nullptr);
  }
}

}  // namespace fonttool
