#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "pc/host_names.h"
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

bool is_console_name(const Bytes& path) {
  std::string u = upper(path);
  return u == "CONS:" || u == "CON" || u == "CON:";
}

bool is_kanji_device(const Bytes& path) {
  return upper(path) == "MS$KANJI";
}

}  // namespace

Dos::Dos(DosConfig config, Trace& trace, InputMethod& ime, HostNames& names)
    : config_(config), trace_(trace), ime_(ime), names_(names) {}

Dos::~Dos() {
  close_all();
}

std::string Dos::host_path(const Bytes& path) const {
  std::string utf8 = names_.to_host(path);
  // A name with no Shift-JIS form may reach us as its UTF-8 bytes: keep those when only they
  // name an existing file. A name holding codes for host names means exactly those.
  if (utf8 != path && !names_.has_codes(path) && !exists(utf8)) {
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
  struct stat st;
  if (::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kPathFileAccessError;
  // A file with the read-only attribute is never opened for writing, even where the host
  // (running as root) would allow it.
  uint8_t attribute = 0;
  if (access == Access::read_write && find_first(path, kAttrDirectory, attribute) == 0 &&
      (attribute & kAttrReadOnly))
    return kPathFileAccessError;
  int fd = ::open(host.c_str(), (access == Access::read_write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return open_error(errno, host);
  trace_.line("open " + sjis_to_utf8(path) + (access == Access::read_write ? " rw" : " ro"));
  handle = add(File{File::Kind::file, fd, path, access == Access::read_write});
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
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    int err = errno;
    return (err == EACCES || err == EROFS || err == EPERM) ? kPermissionDenied
                                                           : open_error(err, host);
  }
  trace_.line("create " + sjis_to_utf8(path));
  handle = add(File{File::Kind::file, fd, path, true});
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
  uint32_t done = 0;
  while (done < n) {
    ssize_t r = ::write(f->fd, data + done, n - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return write_error(errno);
    }
    done += static_cast<uint32_t>(r);
  }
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
  if (f->kind == File::Kind::file) {
    trace_.line("close " + sjis_to_utf8(f->name));
    ::close(f->fd);
  }
  files_.erase(handle);
  return 0;
}

void Dos::close_all() {
  while (!files_.empty()) close(files_.begin()->first);
}

int Dos::find_first(const Bytes& path, uint8_t mask, uint8_t& attribute) {
  attribute = 0;
  std::string host = host_path(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return kFileNotFound;
  uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr |= kAttrDirectory;
    if (!(mask & kAttrDirectory)) return kFileNotFound;
  }
  // Read-only: the owner may not write it, or the file system is mounted read-only.
  struct statvfs vfs;
  if (!(st.st_mode & S_IWUSR) || (::statvfs(host.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)))
    attr |= kAttrReadOnly;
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
