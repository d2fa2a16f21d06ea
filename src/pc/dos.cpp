#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "pc/input_method.h"
#include "pc/sjis.h"

namespace pc {

namespace {

bool is_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string upper(const Bytes& s) {
  std::string u = s;
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string parent_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Maps a host failure of opening or finding a file to a run-time error code.
int open_error(int err, const std::string& path) {
  switch (err) {
    case ENOENT:
      return exists(parent_of(path)) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kPathFileAccessError;
    case EROFS:
    case ETXTBSY:
      return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
      return kBadFileName;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENXIO:
    case ENODEV:
    case ETIMEDOUT:
    case ENOMEDIUM:
      return kDiskNotReady;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    default:
      return kDeviceIoError;
  }
}

// Maps a host failure of writing to a run-time error code.
int write_error(int err) {
  switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBADF:
      return kPermissionDenied;
    case ENXIO:
    case ENODEV:
    case ETIMEDOUT:
      return kDiskNotReady;
    default:
      return kDeviceIoError;
  }
}

// Maps a host failure of putting a new file in place to a run-time error code.
int rename_error(int err, const std::string& path) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
      return kPermissionDenied;
    default:
      return open_error(err, path);
  }
}

// Whether this process may write the file: the owner's write bit (kept even for root, who
// may write anything), the file system, and the host's own verdict for this user.
bool writable_by_us(const std::string& path, const struct stat& st) {
  if (!(st.st_mode & S_IWUSR)) return false;
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return false;
#if defined(AT_EACCESS) && !defined(__EMSCRIPTEN__)
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

// Devices, FIFOs and sockets are no DOS files: opening one could block, and reading it
// gives no font.
bool is_file_or_directory(mode_t mode) {
  return S_ISREG(mode) || S_ISDIR(mode);
}

bool is_console_name(const Bytes& path) {
  std::string u = upper(path);
  return u == "CONS:" || u == "CON" || u == "CON:";
}

bool is_kanji_device(const Bytes& path) {
  return upper(path) == "MS$KANJI";
}

}  // namespace

Dos::Dos(DosConfig config, Trace& trace, InputMethod& ime)
    : config_(config), trace_(trace), ime_(ime) {}

Dos::~Dos() {
  close_all();
}

std::string Dos::host_path(const Bytes& path) {
  std::string utf8 = sjis_to_utf8(path);
  // A name with no Shift-JIS form reaches us as its UTF-8 bytes: keep those when only they
  // name an existing file.
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  if (utf8 != path && !exists(utf8)) {
    std::string raw = path;
    std::replace(raw.begin(), raw.end(), '\\', '/');
    if (exists(raw)) return raw;
  }
  return utf8;
}

Dos::File* Dos::find(uint16_t handle) {
  auto it = files_.find(handle);
  return it == files_.end() ? nullptr : &it->second;
}

uint16_t Dos::add(File file) {
  while (files_.count(next_handle_)) ++next_handle_;
  uint16_t h = next_handle_++;
  files_.emplace(h, std::move(file));
  return h;
}

int Dos::open(const Bytes& path, Access access, uint16_t& handle) {
  handle = 0;
  if (is_console_name(path)) {
    handle = add(File{File::Kind::console, -1, path, true});
    return 0;
  }
  if (is_kanji_device(path)) {
    if (!ime_.present()) return kFileNotFound;
    handle = add(File{File::Kind::kanji_device, -1, path, false});
    return 0;
  }
  std::string host = host_path(path);
  const std::string opened =
      "open " + sjis_to_utf8(path) + (access == Access::read_write ? " rw" : " ro");
  auto aside = aside_.find(host);
  if (aside != aside_.end() && access == Access::read_write) {
    // The new file this program created and closed empty goes on.
    File f{File::Kind::file, aside->second.fd, path, true};
    f.host = host;
    f.temp = aside->second.temp;
    aside_.erase(aside);
    ::lseek(f.fd, 0, SEEK_SET);
    trace_.line(opened);
    handle = add(std::move(f));
    return 0;
  }
  settle(host);
  struct stat st;
  if (::stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return kPathFileAccessError;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return kFileNotFound;
  }
  // A file with the read-only attribute is never opened for writing, even where the host
  // (running as root) would allow it.
  uint8_t attribute = 0;
  if (access == Access::read_write && find_first(path, kAttrDirectory, attribute) == 0 &&
      (attribute & kAttrReadOnly))
    return kPathFileAccessError;
  // Opened without waiting, so that a FIFO put at the name never blocks; it is no file.
  int fd = ::open(host.c_str(),
                  (access == Access::read_write ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return open_error(errno, host);
  if (::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    ::close(fd);
    return kFileNotFound;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  trace_.line(opened);
  File f{File::Kind::file, fd, path, access == Access::read_write};
  f.host = host;
  f.device = st.st_dev;
  f.inode = st.st_ino;
  f.size = st.st_size;
  handle = add(std::move(f));
  return 0;
}

int Dos::create(const Bytes& path, uint16_t& handle) {
  handle = 0;
  if (config_.fail_writes) return config_.fail_writes;
  // An existing read-only file is not overwritten, even where the host would allow it.
  uint8_t attribute = 0;
  if (find_first(path, kAttrDirectory, attribute) == 0 && (attribute & kAttrReadOnly))
    return kPermissionDenied;
  std::string host = host_path(path);
  auto aside = aside_.find(host);
  if (aside != aside_.end()) {
    discard(aside->second.fd, aside->second.temp);
    aside_.erase(aside);
  }
  struct stat st;
  const bool exists_here = ::lstat(host.c_str(), &st) == 0;
  if (exists_here && S_ISDIR(st.st_mode)) return kPathFileAccessError;
  std::string temp;
  int fd = -1;
  if (int e = make_temp(host, temp, fd)) return e;
  // A file replaced keeps its permissions, as one rewritten in place would.
  if (exists_here && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
  trace_.line("create " + sjis_to_utf8(path));
  File f{File::Kind::file, fd, path, true};
  f.host = host;
  f.temp = temp;
  handle = add(std::move(f));
  return 0;
}

int Dos::make_temp(const std::string& host, std::string& temp, int& fd) {
  const std::string dir = parent_of(host);
  const size_t slash = host.find_last_of('/');
  std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
  if (base.size() > 200) base = "kdj";
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    std::snprintf(tag, sizeof tag, ".%08x",
                  static_cast<unsigned>((static_cast<uint64_t>(now) * 2654435761u) ^
                                        (static_cast<uint64_t>(::getpid()) << 16) ^
                                        (++temp_serial_ * 40503u)));
    temp = (dir == "/" ? "" : dir) + "/." + base + tag;
    // Exclusive and never through a link: the file is ours alone.
    fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return 0;
    if (errno == EEXIST) continue;
    const int err = errno;
    return (err == EACCES || err == EROFS || err == EPERM) ? kPermissionDenied
                                                           : open_error(err, host);
  }
  return kPathFileAccessError;
}

// Renames the new file onto its name, unless the temporary name no longer holds it.
int Dos::put_in_place(int fd, const std::string& temp, const std::string& host) {
  struct stat ours, there;
  int e = 0;
  if (::fstat(fd, &ours) != 0 || ::lstat(temp.c_str(), &there) != 0 ||
      ours.st_dev != there.st_dev || ours.st_ino != there.st_ino)
    e = kDeviceIoError;
  else if (::rename(temp.c_str(), host.c_str()) != 0)
    e = rename_error(errno, host);
  if (e != 0) remove_temp(fd, temp);
  ::close(fd);
  return e;
}

void Dos::remove_temp(int fd, const std::string& temp) {
  struct stat ours, there;
  if (::fstat(fd, &ours) == 0 && ::lstat(temp.c_str(), &there) == 0 &&
      ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
    ::unlink(temp.c_str());
}

void Dos::discard(int fd, const std::string& temp) {
  remove_temp(fd, temp);
  ::close(fd);
}

void Dos::settle(const std::string& host) {
  auto aside = aside_.find(host);
  if (aside == aside_.end()) return;
  put_in_place(aside->second.fd, aside->second.temp, host);
  aside_.erase(aside);
}

// Whether an existing file opened for writing is still the one at its name, at its length:
// a file truncated, replaced or deleted under the program is not written to. A file whose
// name is gone while it still has a name elsewhere (its folder moved) is written as before.
int Dos::still_named(const File& f) const {
  struct stat now, named;
  if (::fstat(f.fd, &now) != 0 || now.st_nlink == 0 || now.st_size != f.size)
    return kPermissionDenied;
  if (::stat(f.host.c_str(), &named) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? 0 : kPermissionDenied;
  }
  if (named.st_dev != f.device || named.st_ino != f.inode) return kPermissionDenied;
  return 0;
}

int Dos::read(uint16_t handle, uint8_t* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  trace_.line("read " + sjis_to_utf8(f->name) + " " + std::to_string(at) + " " + std::to_string(n));
  while (got < n) {
    ssize_t r = ::read(f->fd, buffer + got, n - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? kDeviceIoError : kDiskNotReady;
    }
    if (r == 0) break;
    got += static_cast<uint32_t>(r);
  }
  return 0;
}

void Dos::emit(File& f, const Bytes& bytes) {
  if (on_console) on_console(sjis_to_utf8(bytes));
  (void)f;
}

int Dos::write(uint16_t handle, const uint8_t* data, uint32_t n) {
  File* f = find(handle);
  if (!f) return kBadFileMode;
  if (f->kind == File::Kind::console) {
    emit(*f, Bytes(reinterpret_cast<const char*>(data), n));
    return 0;
  }
  if (f->kind != File::Kind::file) return kBadFileMode;
  off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  trace_.line("write " + sjis_to_utf8(f->name) + " " + std::to_string(at) + " " +
              std::to_string(n));
  if (config_.fail_writes) return config_.fail_writes;
  if (!f->writable) return kPermissionDenied;
  if (f->failed) return f->failed;
  const bool created = !f->temp.empty();
  if (!created && f->writable) {
    if (int e = still_named(*f)) return e;
  }
  uint32_t done = 0;
  while (done < n) {
    ssize_t r = ::write(f->fd, data + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      const int e = write_error(errno);
      if (created) {
        // The new file cannot be completed: it goes, and what is at the name stays.
        f->failed = e;
        remove_temp(f->fd, f->temp);
      }
      return e;
    }
    done += static_cast<uint32_t>(r);
  }
  f->written = f->written || n > 0;
  if (!created) f->size = std::max<int64_t>(f->size, at + static_cast<int64_t>(n));
  return 0;
}

int Dos::seek(uint16_t handle, uint32_t offset) {
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  if (::lseek(f->fd, static_cast<off_t>(offset), SEEK_SET) < 0) return kDeviceIoError;
  return 0;
}

int Dos::length(uint16_t handle, uint32_t& length) {
  length = 0;
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return kDeviceIoError;
  length = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
  return 0;
}

int Dos::close(uint16_t handle) {
  File* f = find(handle);
  if (!f) return kBadFileMode;
  int e = 0;
  if (f->kind == File::Kind::file) {
    if (f->temp.empty() || f->failed) {
      ::close(f->fd);
    } else if (!f->written) {
      aside_[f->host] = Aside{f->fd, f->temp};
    } else {
      e = put_in_place(f->fd, f->temp, f->host);
    }
    trace_.line("close " + sjis_to_utf8(f->name));
  }
  files_.erase(handle);
  return e;
}

// The program's end: every file is closed as by its own close, new files put in place.
void Dos::close_all() {
  while (!files_.empty()) close(files_.begin()->first);
  while (!aside_.empty()) settle(aside_.begin()->first);
}

int Dos::find_first(const Bytes& path, uint8_t mask, uint8_t& attribute) {
  attribute = 0;
  std::string host = host_path(path);
  settle(host);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || !is_file_or_directory(st.st_mode))
    return kFileNotFound;
  uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
    if (!(mask & kAttrDirectory)) return kFileNotFound;
  }
  if (!writable_by_us(host, st)) attr |= kAttrReadOnly;
  attribute = attr;
  return 0;
}

int Dos::ioctl_read(uint16_t handle, uint8_t* buffer, uint16_t n, uint16_t& got) {
  got = 0;
  File* f = find(handle);
  if (!f || f->kind != File::Kind::kanji_device) return kBadFileMode;
  uint32_t entry = ime_.entry_address();
  for (uint16_t i = 0; i < n && i < 4; ++i) buffer[got++] = static_cast<uint8_t>(entry >> (8 * i));
  return 0;
}

void Dos::put_char(uint8_t c) {
  stdout_pending_.push_back(static_cast<char>(c));
  if (stdout_pending_.size() == 1 && is_lead(c)) return;  // wait for the trail byte
  if (on_stdout) on_stdout(sjis_to_utf8(stdout_pending_));
  stdout_pending_.clear();
}

}  // namespace pc
