#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "codes/ascii.h"
#include "codes/sjis.h"
#include "paths/paths.h"
#include "pc/host_names.h"
#include "pc/input_method.h"

namespace pc {

namespace {

// Read ahead of a file read, and gathered writes to a new file.
constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kWriteGather = 256 * 1024;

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
  std::string u = codes::upper(path);
  return u == "CONS:" || u == "CON" || u == "CON:";
}

bool is_kanji_device(const Bytes& path) {
  return codes::upper(path) == "MS$KANJI";
}

}  // namespace

Dos::Dos(DosConfig config, Trace& trace, InputMethod& ime, HostNames& names)
    : config_(config),
      host_(config_.files ? config_.files : std::make_shared<PosixFiles>()),
      trace_(trace),
      ime_(ime),
      names_(names),
      new_files_(*host_) {}

// A machine that goes with files still open was stopped: nothing unfinished is put in place.
Dos::~Dos() {
  abandon_all();
}

// Maps a host failure of opening or finding a file to a run-time error code.
int Dos::open_error(int err, const std::string& path) const {
  HostStat st;
  switch (err) {
    case ENOENT:
      return host_->stat(paths::folder_of(path), st) == 0 ? kFileNotFound : kPathNotFound;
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

// A failure to make or to put in place a new file: a refusal is a refused write.
int Dos::create_error(int err, const std::string& path) const {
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

std::string Dos::host_path(const Bytes& path) const {
  std::string utf8 = names_.to_host(path);
  // A name with no Shift-JIS form may reach us as its UTF-8 bytes: keep those when only they
  // name an existing file (one copied from an old disk). A name holding codes for host names
  // means exactly those.
  HostStat st;
  if (utf8 != path && !names_.has_codes(path) && host_->stat(utf8, st) != 0) {
    std::string raw = path;
    std::replace(raw.begin(), raw.end(), '\\', '/');
    if (host_->stat(raw, st) == 0) return raw;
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
  begin_service();
  if (is_console_name(path)) {
    handle = add(File{File::Kind::console, -1, path, true});
    return 0;
  }
  if (is_kanji_device(path)) {
    if (!ime_.present()) return kFileNotFound;
    handle = add(File{File::Kind::kanji_device, -1, path, false});
    return 0;
  }
  const std::string named = names_.to_host(path);
  const std::string opened =
      "open " + text_.to_utf8(path) + (access == Access::read_write ? " rw" : " ro");
  if (access == Access::read_write) {
    // The new file this program created and closed empty goes on.
    if (NewFile aside = new_files_.take_aside(named); aside.is_open()) {
      File f{File::Kind::file, aside.fd(), path, true};
      f.host = named;
      f.created = std::move(aside);
      trace_.line(opened);
      handle = add(std::move(f));
      return 0;
    }
  }
  new_files_.settle(named);
  const std::string host = host_path(path);
  HostStat st;
  if (host_->stat(host, st) == 0) {
    if (S_ISDIR(st.mode)) return kPathFileAccessError;
    if (S_ISFIFO(st.mode) || S_ISSOCK(st.mode)) return kFileNotFound;
  }
  // A file with the read-only attribute is never opened for writing, even where the host
  // (running as root) would allow it.
  uint8_t attribute = 0;
  if (access == Access::read_write && attributes(host, kAttrDirectory, attribute) == 0 &&
      (attribute & kAttrReadOnly))
    return kPathFileAccessError;
  const int fd = host_->open(host, access == Access::read_write ? O_RDWR : O_RDONLY, 0);
  if (fd < 0) return open_error(-fd, host);
  // What was put at the name meanwhile may be a FIFO: no file, and never read.
  if (host_->fstat(fd, st) != 0 || S_ISFIFO(st.mode) || S_ISSOCK(st.mode)) {
    host_->close(fd);
    return kFileNotFound;
  }
  trace_.line(opened);
  File f{File::Kind::file, fd, path, access == Access::read_write};
  f.host = host;
  f.known = f.ahead_stamp = stamp(st);
  f.ahead_checked = moment_;
  handle = add(std::move(f));
  return 0;
}

int Dos::create(const Bytes& path, uint16_t& handle) {
  handle = 0;
  begin_service();
  if (config_.fail_writes) return config_.fail_writes;
  // A new file goes at the name the program gave, never at another file that only the
  // fallback of host_path would find.
  const std::string host = names_.to_host(path);
  // An existing read-only file is not overwritten, even where the host would allow it.
  uint8_t attribute = 0;
  if (attributes(host, kAttrDirectory, attribute) == 0 && (attribute & kAttrReadOnly))
    return kPermissionDenied;
  new_files_.discard(host);
  NewFile created;
  if (const int r = new_files_.create(host, created)) {
    // A folder at the name is no file; no hidden name was free after many tries.
    return r == -EISDIR || r == -EEXIST ? kPathFileAccessError : create_error(-r, host);
  }
  trace_.line("create " + text_.to_utf8(path));
  File f{File::Kind::file, created.fd(), path, true};
  f.host = host;
  f.created = std::move(created);
  handle = add(std::move(f));
  return 0;
}

// Puts a created file in place. The rename fails as a create does; a hidden name that no
// longer holds the file is a failure of the disk.
int Dos::put_in_place(File& f) {
  const int r = f.created.put_in_place();
  return r == 0 ? 0 : r == -ESTALE ? kDeviceIoError : create_error(-r, f.host);
}

Dos::Stamp Dos::stamp(const HostStat& st) {
  return Stamp{st.device, st.inode, st.size, st.mtime_ns, st.ctime_ns};
}

int Dos::stamp_of(int fd, Stamp& s) const {
  HostStat st;
  if (int r = host_->fstat(fd, st)) return r;
  s = stamp(st);
  return 0;
}

// Whether an existing file opened for writing is still the one at its name, as this program
// last saw it: a file truncated, grown, replaced or deleted under the program is not written
// to, nor, unless the write is judged by its bytes, one whose times changed. A file whose
// name is gone while it still has a name elsewhere (its folder moved) is written as before.
int Dos::still_named(const File& f, bool by_bytes) const {
  HostStat now, named;
  if (host_->fstat(f.fd, now) != 0 || now.links == 0) return kPermissionDenied;
  const Stamp s = stamp(now);
  if (by_bytes ? s.device != f.known.device || s.inode != f.known.inode || s.size != f.known.size
               : s != f.known)
    return kPermissionDenied;
  const int r = host_->stat(f.host, named);
  if (r != 0) return r == -ENOENT || r == -ENOTDIR ? 0 : kPermissionDenied;
  if (named.device != f.known.device || named.inode != f.known.inode) return kPermissionDenied;
  return 0;
}

// How far the file goes, for the read-ahead. What was read ahead of an existing file is
// dropped when the file changed since: checked at the first read after a keyboard read.
int64_t Dos::check_ahead(File& f) {
  if (f.created.is_open()) return f.size;  // a new file is this program's alone
  if (f.ahead_checked != moment_) {
    Stamp now;
    if (stamp_of(f.fd, now) != 0 || now != f.ahead_stamp) f.ahead.clear();
    f.ahead_stamp = now;
    f.ahead_checked = moment_;
  }
  return f.ahead_stamp.size;
}

// A new file that cannot be completed goes; what is at its name stays.
int Dos::fail_new_file(File& f, int code) {
  f.failed = code;
  f.gathered.clear();
  f.created.remove();
  return code;
}

int Dos::flush(File& f) {
  if (f.gathered.empty() || f.failed) return 0;
  const int64_t r = host_->write_at(f.fd, f.gathered.data(), f.gathered.size(), f.gathered_at);
  f.gathered.clear();
  return r < 0 ? fail_new_file(f, write_error(static_cast<int>(-r))) : 0;
}

int Dos::read(uint16_t handle, uint8_t* buffer, uint32_t n, uint32_t& got) {
  got = 0;
  begin_service();
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  if (trace_.on())
    trace_.line("read " + text_.to_utf8(f->name) + " " + std::to_string(f->pos) + " " +
                std::to_string(n));
  if (int e = flush(*f)) return e;
  const int64_t file_end = check_ahead(*f);
  const int64_t at = f->pos;
  const int64_t ahead_end = f->ahead_at + static_cast<int64_t>(f->ahead.size());
  if (at < f->ahead_at || at + n > ahead_end) {
    if (n >= kReadAhead) {
      const int64_t r = host_->read_at(f->fd, buffer, n, at);
      if (r < 0) return r == -EIO ? kDeviceIoError : kDiskNotReady;
      got = static_cast<uint32_t>(r);
      f->pos += r;
      return 0;
    }
    // As far as the file goes, at least n bytes.
    const int64_t left = file_end - at;
    const size_t want = std::max<size_t>(
        n, left > 0 ? static_cast<size_t>(std::min<int64_t>(left, kReadAhead)) : 0);
    f->ahead.resize(want);
    const int64_t r = host_->read_at(f->fd, f->ahead.data(), want, at);
    f->ahead_at = at;
    f->ahead.resize(r < 0 ? 0 : static_cast<size_t>(r));
    if (r < 0) return r == -EIO ? kDeviceIoError : kDiskNotReady;
  }
  // Within what was read ahead; at the end of the file, what there is.
  const int64_t from = at - f->ahead_at;
  if (from < static_cast<int64_t>(f->ahead.size())) {
    got = static_cast<uint32_t>(std::min<int64_t>(n, static_cast<int64_t>(f->ahead.size()) - from));
    std::memcpy(buffer, f->ahead.data() + from, got);
  }
  f->pos += got;
  return 0;
}

void Dos::emit(File& f, const Bytes& bytes) {
  if (on_console) on_console(text_.to_utf8(bytes));
  (void)f;
}

int Dos::write(uint16_t handle, const uint8_t* data, uint32_t n) {
  return write_over(handle, data, n, nullptr);
}

int Dos::write_over(uint16_t handle, const uint8_t* data, uint32_t n, const uint8_t* seen) {
  begin_service();
  File* f = find(handle);
  if (!f) return kBadFileMode;
  if (f->kind == File::Kind::console) {
    emit(*f, Bytes(reinterpret_cast<const char*>(data), n));
    return 0;
  }
  if (f->kind != File::Kind::file) return kBadFileMode;
  const int64_t at = f->pos;
  if (trace_.on())
    trace_.line("write " + text_.to_utf8(f->name) + " " + std::to_string(at) + " " +
                std::to_string(n));
  if (config_.fail_writes) return config_.fail_writes;
  if (!f->writable) return kPermissionDenied;
  if (f->failed) return f->failed;
  // What was read ahead stays true of the file.
  const int64_t ahead_end = f->ahead_at + static_cast<int64_t>(f->ahead.size());
  if (at < ahead_end && at + n > f->ahead_at) f->ahead.clear();
  if (!f->created.is_open()) return write_existing(*f, data, n, seen);
  // A new file: its first write goes to the disk at once, so that a disk that cannot take
  // it is found there; the rest are gathered.
  const bool follows =
      !f->gathered.empty() && at == f->gathered_at + static_cast<int64_t>(f->gathered.size());
  if (!follows || f->gathered.size() + n > kWriteGather) {
    if (int e = flush(*f)) return e;
  }
  if (!f->written || n >= kWriteGather) {
    const int64_t r = host_->write_at(f->fd, data, n, at);
    if (r < 0) return fail_new_file(*f, write_error(static_cast<int>(-r)));
  } else {
    if (f->gathered.empty()) f->gathered_at = at;
    f->gathered.append(reinterpret_cast<const char*>(data), n);
  }
  f->written = f->written || n > 0;
  f->pos += n;
  f->size = std::max<int64_t>(f->size, f->pos);
  return 0;
}

// A write to an existing file (the font) goes to the disk at once, and only there, while the
// file is as the program saw it.
int Dos::write_existing(File& f, const uint8_t* data, uint32_t n, const uint8_t* seen) {
  const int64_t at = f.pos;
  bool changed = still_named(f, seen != nullptr) != 0;
  if (!changed && seen && n > 0) {
    // One read of the bytes the write goes over, from the disk itself.
    std::string now(n, '\0');
    const int64_t r = host_->read_at(f.fd, now.data(), n, at);
    if (r < 0) return r == -EIO ? kDeviceIoError : kDiskNotReady;
    changed = r != static_cast<int64_t>(n) || others_work(f, now, seen);
  }
  if (changed) {
    keep_refused(f, data, n);
    return kPermissionDenied;
  }
  const int64_t r = host_->write_at(f.fd, data, n, at);
  if (r < 0) return write_error(static_cast<int>(-r));
  note_own(f, data, n);
  f.pos += n;
  // The file as this write left it; what was read ahead of it stays true.
  Stamp after;
  if (stamp_of(f.fd, after) == 0) {
    if (f.ahead_stamp == f.known) f.ahead_stamp = after;
    f.known = after;
  }
  return 0;
}

// Records a write of the program at the file position.
void Dos::note_own(File& f, const uint8_t* data, uint32_t n) {
  if (n == 0) return;
  const int64_t from = f.pos, to = f.pos + n;
  // What the new write leaves of the older ones it overlaps stays, cut to its sides.
  auto it = f.own.lower_bound(from);
  if (it != f.own.begin()) --it;
  while (it != f.own.end() && it->first < to) {
    const int64_t start = it->first, end = start + static_cast<int64_t>(it->second.size());
    if (end <= from) {
      ++it;
      continue;
    }
    std::string bytes = std::move(it->second);
    it = f.own.erase(it);
    if (start < from) f.own.emplace(start, bytes.substr(0, static_cast<size_t>(from - start)));
    if (end > to) f.own.emplace(to, bytes.substr(static_cast<size_t>(to - start)));
  }
  f.own.emplace(from, std::string(reinterpret_cast<const char*>(data), n));
}

// Whether the bytes now at the file position differ from those the program saw in a way that
// is not its own last write there.
bool Dos::others_work(const File& f, const std::string& now, const uint8_t* seen) {
  const int64_t from = f.pos;
  for (size_t i = 0; i < now.size(); ++i) {
    if (static_cast<uint8_t>(now[i]) == seen[i]) continue;
    const int64_t at = from + static_cast<int64_t>(i);
    auto it = f.own.upper_bound(at);
    if (it == f.own.begin()) return true;
    --it;
    const int64_t k = at - it->first;
    if (k >= static_cast<int64_t>(it->second.size()) ||
        it->second[static_cast<size_t>(k)] != now[i])
      return true;
  }
  return false;
}

// Keeps a write refused because the file changed under the program: the file this program
// has open, as the write would have left it, in a new file beside its name. Nothing else is
// touched; where that file cannot be made, nothing is kept.
int Dos::keep_refused(const File& f, const uint8_t* data, uint32_t n) {
  HostStat st;
  if (host_->fstat(f.fd, st) != 0) return kDeviceIoError;
  std::string whole(static_cast<size_t>(std::max<int64_t>(st.size, 0)), '\0');
  const int64_t got = host_->read_at(f.fd, whole.data(), whole.size(), 0);
  if (got < 0) return kDeviceIoError;
  whole.resize(static_cast<size_t>(got));
  const size_t at = static_cast<size_t>(f.pos);
  if (at + n > whole.size()) whole.resize(at + n, '\0');
  std::memcpy(whole.data() + at, data, n);
  for (int k = 1; k < 100; ++k) {
    const std::string suffix = kKeptSuffix + (k == 1 ? std::string() : "-" + std::to_string(k));
    const std::string path = f.host + suffix;
    HostStat there;
    if (host_->lstat(path, there) == 0) continue;  // an earlier one stays
    NewFile file;
    if (new_files_.create(path, file) != 0) return kPermissionDenied;
    host_->fchmod(file.fd(), st.mode & 0777);  // as private as the font
    if (host_->write_at(file.fd(), whole.data(), whole.size(), 0) < 0) return kDiskFull;
    if (file.put_in_place() != 0) return kPermissionDenied;
    kept_ = path;
    trace_.line("kept " + text_.to_utf8(f.name) + suffix);
    return 0;
  }
  return kPermissionDenied;
}

int Dos::seek(uint16_t handle, uint32_t offset) {
  begin_service();
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  f->pos = offset;
  return 0;
}

int Dos::length(uint16_t handle, uint32_t& length) {
  length = 0;
  begin_service();
  File* f = find(handle);
  if (!f || f->kind != File::Kind::file) return kBadFileMode;
  if (int e = flush(*f)) return e;
  HostStat st;
  if (host_->fstat(f->fd, st) != 0) return kDeviceIoError;
  length = static_cast<uint32_t>(std::min<int64_t>(st.size, 0xFFFFFFFF));
  return 0;
}

int Dos::close(uint16_t handle) {
  begin_service();
  return close_file(handle);
}

int Dos::close_file(uint16_t handle) {
  File* f = find(handle);
  if (!f) return kBadFileMode;
  int e = 0;
  if (f->kind == File::Kind::file) {
    if (!f->created.is_open()) {
      host_->close(f->fd);
    } else {
      e = flush(*f);
      if (f->failed)
        f->created.close();
      else if (!f->written)
        new_files_.set_aside(std::move(f->created));
      else
        e = put_in_place(*f);
    }
    trace_.line("close " + text_.to_utf8(f->name));
  }
  files_.erase(handle);
  return e;
}

// The program's end: every file is closed. Only the program's own close of a new file puts
// it in place: one still open here was not finished, and goes. Those it closed empty and set
// aside are put in place.
void Dos::close_all() {
  for (auto& [handle, f] : files_)
    if (f.kind == File::Kind::file && f.created.is_open() && !f.failed)
      fail_new_file(f, kDeviceIoError);
  while (!files_.empty()) close_file(files_.begin()->first);
  new_files_.settle_all();
}

// The program stopped in the middle: every file is closed, and a new file, not complete, is
// removed rather than put in place; what is at its name stays.
void Dos::abandon_all() {
  for (auto& [handle, f] : files_) {
    if (f.kind != File::Kind::file) continue;
    if (f.created.is_open())
      f.created.abandon();
    else
      host_->close(f.fd);
    trace_.line("close " + text_.to_utf8(f.name));
  }
  files_.clear();
  new_files_.discard_all();
}

int Dos::find_first(const Bytes& path, uint8_t mask, uint8_t& attribute) {
  begin_service();
  new_files_.settle(names_.to_host(path));
  return attributes(host_path(path), mask, attribute);
}

int Dos::attributes(const std::string& host, uint8_t mask, uint8_t& attribute) {
  attribute = 0;
  HostStat st;
  // Only files and folders: a FIFO, socket or device is no DOS file.
  if (host.empty() || host_->stat(host, st) != 0 || !(S_ISREG(st.mode) || S_ISDIR(st.mode)))
    return kFileNotFound;
  uint8_t attr = 0;
  if (S_ISDIR(st.mode)) {
    attr |= kAttrDirectory;
    if (!(mask & kAttrDirectory)) return kFileNotFound;
  }
  // Read-only: the owner may not write it (kept even for root, who may write anything), or
  // this process may not.
  if (!(st.mode & S_IWUSR) || !host_->may_write(host)) attr |= kAttrReadOnly;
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
  if (stdout_pending_.size() == 1 && codes::is_lead_byte(c)) return;  // wait for the trail byte
  if (on_stdout) on_stdout(text_.to_utf8(stdout_pending_));
  stdout_pending_.clear();
}

}  // namespace pc
