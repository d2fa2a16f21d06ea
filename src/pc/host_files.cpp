/*
 * Carries out DOS file calls on the real file system or on files held in memory, and builds
 * replacement files over either. Both layers answer with 0, a count or a descriptor, or with
 * -errno, so the code above them need not know which one it has. In memory, a name and an open
 * descriptor share one node, which lets a file outlive its name as on a POSIX host. A replacement
 * is created under a hidden name, locked, written through its descriptor and then renamed onto its
 * target. Device and inode, compared between descriptor and name, decide whether the hidden name
 * may still be renamed or removed.
 */
#include "pc/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "paths/paths.h"

namespace pc {

namespace {

// Times become one count of nanoseconds: 2 s and 5 ns give 2000000005. The seconds are widened to
// 64 bits before the multiplication, so a narrower time_t does not overflow.
void describe_stat(const struct stat& s, HostStat& st) {
  st.device = static_cast<uint64_t>(s.st_dev);
  st.inode = static_cast<uint64_t>(s.st_ino);
  st.size = static_cast<int64_t>(s.st_size);
  st.mode = static_cast<uint32_t>(s.st_mode);
  st.links = static_cast<uint64_t>(s.st_nlink);
  st.mtime_ns = static_cast<int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
  st.ctime_ns = static_cast<int64_t>(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec;
}

}  // namespace

// --- The real file system ---

int PosixFiles::open(const std::string& path, int flags, uint32_t mode) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_CLOEXEC keeps the
  // descriptor out of programs this process executes.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, static_cast<mode_t>(mode));
  if (fd < 0) return -errno;
  // Only the open was not to wait; reads and writes of a regular file wait as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int PosixFiles::close(int fd) {
  return ::close(fd) == 0 ? 0 : -errno;
}

// One pread may give less than was asked, so it is repeated until n bytes are in or the file ends.
// With 60 bytes left and n = 100, the first pass gets 60, the next gets 0, and 60 is returned.
int64_t PosixFiles::read_at(int fd, void* buffer, size_t n, int64_t offset) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, static_cast<char*>(buffer) + got, n - got,
                              static_cast<off_t>(offset + static_cast<int64_t>(got)));
    // A signal arrived before anything was read; got is unchanged, so the same range is asked for
    // again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -errno;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// A failure after a partial write returns -errno and not the count, although the earlier bytes are
// already in the file.
int64_t PosixFiles::write_at(int fd, const void* data, size_t n, int64_t offset) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pwrite(fd, static_cast<const char*>(data) + done, n - done,
                               static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -errno;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int PosixFiles::fstat(int fd, HostStat& st) {
  struct stat s;
  if (::fstat(fd, &s) != 0) return -errno;
  describe_stat(s, st);
  return 0;
}

int PosixFiles::stat(const std::string& path, HostStat& st) {
  struct stat s;
  if (::stat(path.c_str(), &s) != 0) return -errno;
  describe_stat(s, st);
  return 0;
}

int PosixFiles::lstat(const std::string& path, HostStat& st) {
  struct stat s;
  if (::lstat(path.c_str(), &s) != 0) return -errno;
  describe_stat(s, st);
  return 0;
}

int PosixFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : -errno;
}

int PosixFiles::unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : -errno;
}

int PosixFiles::fchmod(int fd, uint32_t mode) {
  return ::fchmod(fd, static_cast<mode_t>(mode)) == 0 ? 0 : -errno;
}

// Where statvfs itself fails, the permission check alone decides. AT_EACCESS asks for the
// effective user, whose rights an open would use; plain access asks for the real one.
bool PosixFiles::may_write(const std::string& path) {
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY)) return false;
#if defined(AT_EACCESS) && !defined(__EMSCRIPTEN__)
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

// A flock lock belongs to the open and not to the process, so a second open of the same file
// conflicts even within this process.
int PosixFiles::lock(int fd) {
  return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : -errno;
}

int PosixFiles::list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return -errno;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return 0;
}

// --- Files in memory ---

void MemoryFiles::put(const std::string& path, std::string bytes, uint32_t permissions) {
  // A new node is made even where the name exists: descriptors open on the old node keep reading
  // the old bytes.
  auto node = std::make_shared<Node>();
  node->data = std::move(bytes);
  node->permissions = permissions & 07777;
  node->inode = next_inode_++;
  node->links = 1;
  modified(*node);
  // For a new name operator[] makes an empty pointer, so a non-null one means a file is being
  // replaced and loses its link.
  auto& at = files_[path];
  if (at) {
    --at->links;
    changed(*at);
  }
  at = std::move(node);
}

bool MemoryFiles::get(const std::string& path, std::string& bytes) const {
  const auto it = files_.find(path);
  if (it == files_.end()) return false;
  bytes = it->second->data;
  return true;
}

void MemoryFiles::make_folder(const std::string& path) {
  folders_.insert(path);
}

std::vector<std::string> MemoryFiles::names() const {
  std::vector<std::string> n;
  for (const auto& [name, node] : files_) n.push_back(name);
  return n;
}

bool MemoryFiles::is_folder(const std::string& path) const {
  return path.empty() || path == "." || path == "/" || folders_.count(path) != 0;
}

// Tells a parent that is a file (ENOTDIR) from one that does not exist (ENOENT).
int MemoryFiles::parent_error(const std::string& path) const {
  const std::string parent = paths::folder_of(path);
  if (is_folder(parent)) return 0;
  return files_.count(parent) ? -ENOTDIR : -ENOENT;
}

// Device is the constant 1, so the inode alone tells files apart when NewFile compares identities.
void MemoryFiles::describe(const Node& node, HostStat& st) const {
  st.device = 1;
  st.inode = node.inode;
  st.size = static_cast<int64_t>(node.data.size());
  st.mode = S_IFREG | node.permissions;
  st.links = node.links;
  st.mtime_ns = node.mtime;
  st.ctime_ns = node.ctime;
}

// One counter stands in for the clock, so each later change gets a greater time, however quickly
// it follows.
void MemoryFiles::modified(Node& node) {
  node.mtime = node.ctime = ++clock_;
}

void MemoryFiles::changed(Node& node) {
  node.ctime = ++clock_;
}

// Files without a name but still open count too, since their bytes stay in memory until the last
// descriptor closes.
size_t MemoryFiles::used() const {
  size_t total = 0;
  for (const auto& [name, node] : files_) total += node->data.size();
  for (const auto& [fd, o] : open_)
    if (o.node->links == 0) total += o.node->data.size();
  return total;
}

int MemoryFiles::open(const std::string& path, int flags, uint32_t mode) {
  const bool writing = (flags & O_ACCMODE) != O_RDONLY;
  if (is_folder(path)) return writing ? -EISDIR : -EACCES;
  auto it = files_.find(path);
  if (it == files_.end()) {
    if (!(flags & O_CREAT)) return parent_error(path) ? parent_error(path) : -ENOENT;
    if (int e = parent_error(path)) return e;
    if (read_only) return -EROFS;
    // The new file's mode does not limit this open: created with 0444 and O_RDWR, it can still be
    // written through the descriptor returned here.
    put(path, {}, mode);
    it = files_.find(path);
  } else {
    if ((flags & O_CREAT) && (flags & O_EXCL)) return -EEXIST;
    if (writing && read_only) return -EROFS;
    if (writing && !(it->second->permissions & S_IWUSR)) return -EACCES;
    if (flags & O_TRUNC) {
      it->second->data.clear();
      modified(*it->second);
    }
  }
  // Numbers count upward and are not handed out again after a close, so a stale descriptor gets
  // EBADF instead of another file.
  const int fd = next_fd_++;
  open_[fd] = Open{it->second, writing};
  return fd;
}

// Erasing the entry also drops its lock and its share of the node; an unlinked file's data is
// freed with the last share.
int MemoryFiles::close(int fd) {
  return open_.erase(fd) ? 0 : -EBADF;
}

int64_t MemoryFiles::read_at(int fd, void* buffer, size_t n, int64_t offset) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  const std::string& data = it->second.node->data;
  if (offset < 0) return -EINVAL;
  if (static_cast<uint64_t>(offset) >= data.size()) return 0;
  // The check above keeps this subtraction from wrapping. With 10 bytes, offset 8 and n = 5,
  // min(5, 2) gives 2.
  const size_t got = std::min(n, data.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, data.data() + offset, got);
  return static_cast<int64_t>(got);
}

int64_t MemoryFiles::write_at(int fd, const void* data, size_t n, int64_t offset) {
  const auto it = open_.find(fd);
  if (it == open_.end() || !it->second.writable) return -EBADF;
  if (offset < 0) return -EINVAL;
  std::string& bytes = it->second.node->data;
  // A write past the end fills the gap with zeros: 10 bytes held, offset 12 and n = 3 make end 15,
  // a growth of 5, with bytes 10 and 11 zero. Only growth is held against capacity, and it is
  // checked before anything changes.
  const size_t end = static_cast<size_t>(offset) + n;
  if (end > bytes.size()) {
    if (used() + (end - bytes.size()) > capacity) return -ENOSPC;
    bytes.resize(end, '\0');
  }
  std::memcpy(bytes.data() + offset, data, n);
  modified(*it->second.node);
  return static_cast<int64_t>(n);
}

int MemoryFiles::fstat(int fd, HostStat& st) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  describe(*it->second.node, st);
  return 0;
}

int MemoryFiles::stat(const std::string& path, HostStat& st) {
  if (is_folder(path)) {
    // Files are numbered from 1, so a folder's inode 0 matches no file.
    st = HostStat{1, 0, 0, S_IFDIR | 0755, 2};
    return 0;
  }
  const auto it = files_.find(path);
  if (it == files_.end()) return parent_error(path) ? parent_error(path) : -ENOENT;
  describe(*it->second, st);
  return 0;
}

int MemoryFiles::rename(const std::string& from, const std::string& to) {
  const auto it = files_.find(from);
  if (it == files_.end()) return -ENOENT;
  if (is_folder(to)) return -EISDIR;
  if (int e = parent_error(to)) return e;
  if (read_only) return -EROFS;
  // This share keeps the node alive across the erase. Erasing before looking up the new name also
  // makes a rename onto itself work: the name is then empty and no link is dropped.
  auto node = it->second;
  files_.erase(it);
  changed(*node);
  auto& at = files_[to];
  if (at) {
    --at->links;
    changed(*at);
  }
  at = std::move(node);
  return 0;
}

int MemoryFiles::unlink(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) return is_folder(path) ? -EISDIR : -ENOENT;
  if (read_only) return -EROFS;
  // Descriptors still open keep the node; zero links make used() count it from the open table.
  --it->second->links;
  changed(*it->second);
  files_.erase(it);
  return 0;
}

int MemoryFiles::fchmod(int fd, uint32_t mode) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  // Opens already made keep the access they were given; the new bits are consulted at the next
  // open.
  it->second.node->permissions = mode & 07777;
  changed(*it->second.node);
  return 0;
}

bool MemoryFiles::may_write(const std::string& path) {
  const auto it = files_.find(path);
  if (read_only) return false;
  return it == files_.end() ? is_folder(path) : (it->second->permissions & S_IWUSR) != 0;
}

int MemoryFiles::lock(int fd) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return -EBADF;
  // Locks are compared by node and not by name, so a rename does not hide one. Locking again
  // through the same descriptor succeeds.
  for (const auto& [other, o] : open_)
    if (other != fd && o.locked && o.node == it->second.node) return -EWOULDBLOCK;
  it->second.locked = true;
  return 0;
}

int MemoryFiles::list(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  if (!is_folder(folder)) return files_.count(folder) ? -ENOTDIR : -ENOENT;
  for (const auto& [path, node] : files_) {
    // For folder "a", "a/b" is inside; "a/b/c" is not, having a further slash, nor is "ab/c",
    // which does not begin with "a/".
    const bool inside = folder.empty() || folder == "."
                            ? path.find('/') == std::string::npos
                            : path.size() > folder.size() + 1 &&
                                  path.compare(0, folder.size() + 1, folder + "/") == 0 &&
                                  path.find('/', folder.size() + 1) == std::string::npos;
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
    if (inside) names.push_back(path.substr(path.find_last_of('/') + 1));
  }
  return 0;
}

// --- New files ---

NewFile::NewFile(NewFile&& other) noexcept
    : files_(other.files_),
      fd_(std::exchange(other.fd_, -1)),
      removed_(other.removed_),
      target_(std::move(other.target_)),
      hidden_(std::move(other.hidden_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is given up first, or its descriptor and hidden name would be lost. The
    // source is left with -1, so its destructor does nothing.
    abandon();
    files_ = other.files_;
    fd_ = std::exchange(other.fd_, -1);
    removed_ = other.removed_;
    target_ = std::move(other.target_);
    hidden_ = std::move(other.hidden_);
  }
  return *this;
}

NewFile::~NewFile() {
  abandon();
}

// Needs an open descriptor. It uses lstat so that a link put at the hidden name is not taken for
// the file it points to.
bool NewFile::still_hidden() const {
  HostStat ours, there;
  return files_->fstat(fd_, ours) == 0 && files_->lstat(hidden_, there) == 0 &&
         ours.device == there.device && ours.inode == there.inode;
}

// The descriptor is closed last because the identity checks here and in remove() need it. After
// the close, the destructor finds nothing left to do.
int NewFile::put_in_place() {
  const int e = still_hidden() ? files_->rename(hidden_, target_) : -ESTALE;
  if (e != 0) remove();
  close();
  return e;
}

void NewFile::remove() {
  if (fd_ < 0 || removed_) return;
  if (still_hidden()) files_->unlink(hidden_);
  // Set even when the name was no longer ours, so a later abandon() only closes.
  removed_ = true;
}

void NewFile::close() {
  if (fd_ < 0) return;
  files_->close(fd_);
  fd_ = -1;
}

namespace {

// Whether a file name is a hidden name NewFiles gives a new file for `base`: "." base "."
// and eight hexadecimal digits.
bool hidden_name_of(const std::string& name, const std::string& base) {
  // For base "A.TXT" (n = 5), ".A.TXT.0012abcd" has 15 characters, with dots at 0 and 6. Capital
  // digits are refused because create() writes lower-case ones.
  const size_t n = base.size();
  if (name.size() != n + 10 || name[0] != '.' || name[n + 1] != '.' ||
      name.compare(1, n, base) != 0)
    return false;
  for (size_t i = n + 2; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i])) ||
        std::isupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

}  // namespace

// A hidden file whose lock can be taken is open in no running program: its writer ended
// without removing it (killed outright), and it goes.
void NewFiles::remove_left_behind(const std::string& dir, const std::string& base) {
  std::vector<std::string> names;
  if (files_.list(dir, names) != 0) return;
  for (const std::string& name : names) {
    if (!hidden_name_of(name, base)) continue;
    // Built in the form create() uses: a bare name in the current folder, and no doubled slash at
    // the root.
    const std::string path = (dir == "." ? "" : dir == "/" ? "/" : dir + "/") + name;
    const int fd = files_.open(path, O_RDONLY | O_NOFOLLOW, 0);
    if (fd < 0) continue;
    HostStat ours, there;
    // The order matters: the name is compared after the lock is taken, since it may have been
    // renamed or replaced between the open and the lock. The unlink comes before the close, while
    // the lock still keeps others off.
    if (files_.fstat(fd, ours) == 0 && S_ISREG(ours.mode) && files_.lock(fd) == 0 &&
        files_.lstat(path, there) == 0 && there.device == ours.device && there.inode == ours.inode)
      files_.unlink(path);
    files_.close(fd);
  }
}

int NewFiles::create(const std::string& target, NewFile& file) {
  HostStat st;
  // lstat, so a link to a folder counts as a link and can be replaced.
  const bool exists_here = files_.lstat(target, st) == 0;
  if (exists_here && S_ISDIR(st.mode)) return -EISDIR;
  const std::string dir = paths::folder_of(target);
  const size_t slash = target.find_last_of('/');
  std::string base = paths::name_of(target);
  // Two dots and eight digits add 10, so 200 becomes at most 210, within the 255 bytes common file
  // systems allow. Longer names share one base, which the removal below then also looks for.
  if (base.size() > 200) base = "kdj";
  remove_left_behind(dir, base);
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char tag[32];
    // The time and process id stay fixed in this loop; the serial number is what changes the tag
    // on each attempt. The cast to unsigned and %08x give the eight digits hidden_name_of expects.
    std::snprintf(
        tag, sizeof tag, ".%08x",
        static_cast<unsigned>((static_cast<uint64_t>(now) * 2654435761u) ^
                              (static_cast<uint64_t>(::getpid()) << 16) ^ (++serial_ * 40503u)));
    // The target's own folder is kept because a rename cannot cross file systems: "a/T" gives
    // "a/.T." and the digits.
    std::string hidden =
        (slash == std::string::npos ? "" : (dir == "/" ? "" : dir) + "/") + "." + base + tag;
    // Exclusive and never through a link: the file is ours alone.
    const int fd = files_.open(hidden, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    // Only a taken name is worth another attempt; a missing folder or a full disk would fail
    // again.
    if (fd == -EEXIST) continue;
    if (fd < 0) return fd;
    // Locked while it is written (where the file system has no locks, it goes unlocked);
    // one that another run took for left behind in the moment before, and removes, is given
    // up for another name.
    HostStat ours, there;
    // Once the lock is held, another run's removal cannot take it, so a name that still matches
    // here stays ours.
    if (files_.lock(fd) == -EWOULDBLOCK || files_.fstat(fd, ours) != 0 ||
        files_.lstat(hidden, there) != 0 || ours.inode != there.inode ||
        ours.device != there.device) {
      files_.close(fd);
      continue;
    }
    // The mask drops the set-id and sticky bits: 04755 becomes 0755. A failure is not reported,
    // and the file keeps the mode it was created with.
    if (exists_here && S_ISREG(st.mode)) files_.fchmod(fd, st.mode & 0777);
    // The assignment abandons whatever the caller's NewFile still held.
    file = NewFile(files_, fd, target, std::move(hidden));
    return 0;
  }
  return -EEXIST;
}

void NewFiles::set_aside(NewFile file) {
  // Copied out before the move empties it. A file already aside for this target is abandoned by
  // the assignment.
  std::string target = file.target();
  aside_[std::move(target)] = std::move(file);
}

NewFile NewFiles::take_aside(const std::string& target) {
  auto it = aside_.find(target);
  if (it == aside_.end()) return {};
  // Moved out before the erase, whose destructor would otherwise remove the file.
  NewFile file = std::move(it->second);
  aside_.erase(it);
  return file;
}

void NewFiles::settle(const std::string& target) {
  auto it = aside_.find(target);
  if (it == aside_.end()) return;
  // Success or failure, the file is closed afterwards, so the erase only drops the entry.
  it->second.put_in_place();
  aside_.erase(it);
}

void NewFiles::discard(const std::string& target) {
  auto it = aside_.find(target);
  if (it == aside_.end()) return;
  it->second.abandon();
  aside_.erase(it);
}

// Each settle erases its entry, which ends the loop. It is passed a reference to the map's own
// key, so settle must not use target after its erase.
void NewFiles::settle_all() {
  while (!aside_.empty()) settle(aside_.begin()->first);
}

void NewFiles::discard_all() {
  for (auto& [target, file] : aside_) file.abandon();
  aside_.clear();
}

}  // namespace pc
