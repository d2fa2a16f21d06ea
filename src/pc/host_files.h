// The host's files behind the emulated DOS: the few POSIX calls DOS needs, so that DOS can
// run on the real file system (the default) or on files held in memory (tests, fuzzing),
// and the new files made over them (NewFiles).
//
// Each call returns a descriptor, a byte count or 0 on success, and -errno on failure, as
// the host's own call would fail.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pc {

struct HostStat {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  uint32_t mode = 0;  // S_IFREG, S_IFDIR, ... and the permission bits
  uint64_t links = 0;
  int64_t mtime_ns = 0, ctime_ns = 0;  // the modification and change times
};

class HostFiles {
 public:
  virtual ~HostFiles() = default;
  // flags: O_RDONLY or O_RDWR, with O_CREAT, O_EXCL, O_TRUNC, O_NOFOLLOW. Never waits: a
  // FIFO opens at once (and is no regular file to fstat).
  virtual int open(const std::string& path, int flags, uint32_t mode) = 0;
  virtual int close(int fd) = 0;
  // Up to n bytes at offset; fewer only at the end of the file.
  virtual int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) = 0;
  // All n bytes at offset, or a failure.
  virtual int64_t write_at(int fd, const void* data, size_t n, int64_t offset) = 0;
  virtual int fstat(int fd, HostStat& st) = 0;
  virtual int stat(const std::string& path, HostStat& st) = 0;   // through links
  virtual int lstat(const std::string& path, HostStat& st) = 0;  // of the name itself
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  virtual int fchmod(int fd, uint32_t mode) = 0;
  // Whether this process may write the file: its file system is writable and the host
  // lets this user write it.
  virtual bool may_write(const std::string& path) = 0;
  // Takes the exclusive lock of an open file without waiting: 0, or -EWOULDBLOCK while
  // another open of it (in any process) holds it; released at its close. A layer without
  // locks grants every one.
  virtual int lock(int fd) {
    (void)fd;
    return 0;
  }
  // The names in a folder (not "." and ".."). A layer that cannot list fails (-ENOSYS).
  virtual int list(const std::string& folder, std::vector<std::string>& names) {
    (void)folder;
    names.clear();
    return -ENOSYS;
  }
};

// The real file system.
class PosixFiles final : public HostFiles {
 public:
  int open(const std::string& path, int flags, uint32_t mode) override;
  int close(int fd) override;
  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override;
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override;
  int fstat(int fd, HostStat& st) override;
  int stat(const std::string& path, HostStat& st) override;
  int lstat(const std::string& path, HostStat& st) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int fchmod(int fd, uint32_t mode) override;
  bool may_write(const std::string& path) override;
  int lock(int fd) override;
  int list(const std::string& folder, std::vector<std::string>& names) override;
};

// Files and folders held in memory: regular files only, no links. A path names an entry as
// written ("a/b" and "./a/b" are different names); "", "." and "/" are folders that always
// exist, others are made with make_folder. Times are a count of the changes made.
class MemoryFiles final : public HostFiles {
 public:
  void put(const std::string& path, std::string bytes, uint32_t permissions = 0644);
  // The bytes at a name; false when there is no file there.
  bool get(const std::string& path, std::string& bytes) const;
  void make_folder(const std::string& path);
  std::vector<std::string> names() const;  // every file, sorted
  // Every write and create fails with EROFS; no file may be written.
  bool read_only = false;
  // Writes that would make the files hold more than this many bytes fail with ENOSPC.
  size_t capacity = SIZE_MAX;

  int open(const std::string& path, int flags, uint32_t mode) override;
  int close(int fd) override;
  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override;
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override;
  int fstat(int fd, HostStat& st) override;
  int stat(const std::string& path, HostStat& st) override;
  int lstat(const std::string& path, HostStat& st) override { return stat(path, st); }
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int fchmod(int fd, uint32_t mode) override;
  bool may_write(const std::string& path) override;
  int lock(int fd) override;
  int list(const std::string& folder, std::vector<std::string>& names) override;

 private:
  struct Node {
    std::string data;
    uint32_t permissions = 0644;
    uint64_t inode = 0;
    uint64_t links = 0;
    int64_t mtime = 0, ctime = 0;
  };
  struct Open {
    std::shared_ptr<Node> node;
    bool writable = false;
    bool locked = false;
  };
  bool is_folder(const std::string& path) const;
  int parent_error(const std::string& path) const;  // 0 when the parent is a folder
  void describe(const Node& node, HostStat& st) const;
  size_t used() const;
  void modified(Node& node);  // its contents changed
  void changed(Node& node);   // its attributes or names changed

  std::map<std::string, std::shared_ptr<Node>> files_;
  std::set<std::string> folders_;
  std::map<int, Open> open_;
  int next_fd_ = 3;
  uint64_t next_inode_ = 1;
  int64_t clock_ = 0;
};

// A file written anew at a name without touching what the name holds until it is complete:
// it is made under a hidden name of its own in the same folder (made exclusively, never
// through a link) and renamed onto the name when complete, so that a link or a FIFO at the
// name is replaced, never written through, and a failed write leaves what was there. Made
// by NewFiles::create; one still open when it goes is abandoned. It is locked while open, so
// that one left by a process killed outright is known by the lock anyone may take.
class NewFile {
 public:
  NewFile() = default;
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  ~NewFile();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }  // its reads and writes
  const std::string& target() const { return target_; }
  const std::string& hidden() const { return hidden_; }

  // Renames it onto its target and closes it; where that fails it is removed instead and
  // the target keeps what it holds. 0 or -errno; -ESTALE: the hidden name no longer holds
  // this file (nothing is renamed).
  int put_in_place();
  // Removes it: the hidden name goes, while it still holds this file. The descriptor stays
  // open for what is still asked of the file until close.
  void remove();
  void close();
  void abandon() {
    remove();
    close();
  }

 private:
  friend class NewFiles;
  NewFile(HostFiles& files, int fd, std::string target, std::string hidden)
      : files_(&files), fd_(fd), target_(std::move(target)), hidden_(std::move(hidden)) {}
  bool still_hidden() const;

  HostFiles* files_ = nullptr;
  int fd_ = -1;
  bool removed_ = false;
  std::string target_, hidden_;
};

// The new files of one program, and those set aside: a new file closed before anything was
// written to it waits, its name keeping what it holds, until the program writes it after
// all (it is taken back), touches its name otherwise (it is settled: put in place) or ends.
class NewFiles {
 public:
  explicit NewFiles(HostFiles& files) : files_(files) {}

  // Makes the new file for `target`. A regular file at the target lends it its permissions,
  // as a file rewritten in place keeps them. Hidden files of the target's own naming left
  // by a process that ended without removing them (their lock free) are removed first.
  // 0 or -errno; -EISDIR: a folder is at the target; -EEXIST: no hidden name was free.
  int create(const std::string& target, NewFile& file);

  void set_aside(NewFile file);
  // The file set aside for `target`, taken back; a NewFile that is not open when none is.
  NewFile take_aside(const std::string& target);
  void settle(const std::string& target);   // puts the file aside for it in place
  void discard(const std::string& target);  // removes the file aside for it
  void settle_all();
  void discard_all();

 private:
  void remove_left_behind(const std::string& dir, const std::string& base);

  HostFiles& files_;
  std::map<std::string, NewFile> aside_;  // by target
  uint32_t serial_ = 0;
};

}  // namespace pc
