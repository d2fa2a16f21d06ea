// DOS (INT 21h): files, find-first, character output, the console device "cons:" and the
// device MS$KANJI. Paths are Shift-JIS; they reach the host file system as the names they
// stand for (see HostNames).
//
// These are the raw services: each returns 0 or the run-time error code of the failure
// (see error codes below). The run-time layer (runtime.h) raises them to the program.
//
// A file DOS creates is a new file (NewFile, host_files.h) put in place at its name when it
// is complete, so that nothing at the name (a link, a FIFO, the font itself, the previous
// version) is written through or lost to a failed write. A file created and closed empty
// stays aside until the program opens it again for writing (the new file goes on) or
// touches its name otherwise (it is put in place).
//
// As DOS's own buffers did, a handle keeps its position, reads ahead, and gathers the
// consecutive writes to a new file into large ones, written out when the buffer fills,
// before any other use of the handle and at its close (a failure there is reported as a
// failed write). Writes to an existing file (the font) go to the disk at once.
//
// Other programs may write an existing file while this one has it open. What was read ahead
// of it serves a read only while the file is as it was then: after each keyboard read (the
// program may have waited) the first read checks its size, times and identity once. A write
// to it is refused unless it is still the file at its name, at its length, so that nobody's
// work there is written over. A write that says what the program saw of the bytes it goes
// over (write_over) is judged by those bytes, read from the disk once: times and other
// metadata do not count, and a change within one step of a coarse clock (FAT, NFS) is found.
// A plain write is judged by the times, unchanged since the file was opened or last written
// here. A write refused because the file changed is kept beside it (kept_file).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "codes/text.h"
#include "pc/bytes.h"
#include "pc/host_files.h"
#include "pc/trace.h"

namespace pc {

class HostNames;
class InputMethod;

// Run-time error codes.
enum ErrorCode : int {
  kDeviceIoError = 57,
  kDiskFull = 61,
  kFileNotFound = 53,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
  kBadFileMode = 54,
  kTooManyFiles = 67,
};

// Attribute bits of find-first.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;

enum class Access { read, read_write };

struct DosConfig {
  int fail_writes = 0;  // nonzero: every write to a file and every create fails with this code
  std::shared_ptr<HostFiles> files;  // the files behind DOS; unset: the host's file system
};

class Dos {
 public:
  Dos(DosConfig config, Trace& trace, InputMethod& ime, HostNames& names);
  ~Dos();

  int open(const Bytes& path, Access access, uint16_t& handle);
  int create(const Bytes& path, uint16_t& handle);
  // Reads up to n bytes at the file position; `got` may be less at the end of the file.
  int read(uint16_t handle, uint8_t* buffer, uint32_t n, uint32_t& got);
  int write(uint16_t handle, const uint8_t* data, uint32_t n);
  // A write to an existing file that goes over bytes the program saw as `seen` (n bytes):
  // refused (kPermissionDenied) when the disk holds other bytes there now.
  int write_over(uint16_t handle, const uint8_t* data, uint32_t n, const uint8_t* seen);
  int seek(uint16_t handle, uint32_t offset);  // from the start of the file
  int length(uint16_t handle, uint32_t& length);
  int close(uint16_t handle);
  void close_all();
  // Host side, for a program stopped in the middle of its work: every file is closed, and a
  // new file not yet complete is removed rather than put in place.
  void abandon_all();
  bool is_open(uint16_t handle) const { return files_.count(handle) != 0; }
  size_t open_count() const { return files_.size(); }

  // AH=4Eh: attribute byte of the first match, with the search mask.
  int find_first(const Bytes& path, uint8_t mask, uint8_t& attribute);
  // AX=4402h on a device handle (MS$KANJI): its control data.
  int ioctl_read(uint16_t handle, uint8_t* buffer, uint16_t n, uint16_t& got);

  // AH=02h: one character to standard output.
  void put_char(uint8_t c);

  // Host side: where standard output and the console go (Shift-JIS bytes already
  // converted to UTF-8 on the way out).
  std::function<void(const std::string&)> on_stdout;
  std::function<void(const std::string&)> on_console;
  // Host side: called as each file service begins, before it does anything; it may throw to
  // stop the program there.
  std::function<void()> on_file_service;
  // The host path an existing file's DOS path names (see HostNames::to_host). A name the
  // program creates is always the converted one.
  std::string host_path(const Bytes& path) const;

  // Machine side: the program read the keyboard (see the check of what was read ahead above).
  void recheck_files() { ++moment_; }

  // The suffix of the file that keeps a write refused because the file changed under the
  // program: the file as that write would have left it, at the file's host name with this
  // suffix (then "-2", "-3", ... while those names are taken).
  static constexpr const char* kKeptSuffix = ".kdj-recover";
  // Host side: the host path of the file that keeps the refused write; empty when none.
  const std::string& kept_file() const { return kept_; }

 private:
  // What the host says of an existing file's contents: while it is the same, so are they.
  struct Stamp {
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtime_ns = 0, ctime_ns = 0;
    bool operator==(const Stamp&) const = default;
  };
  struct File {
    enum class Kind { file, console, kanji_device };
    File(Kind k, int descriptor, Bytes program_name, bool can_write)
        : kind(k), fd(descriptor), name(std::move(program_name)), writable(can_write) {}
    Kind kind;
    int fd = -1;  // an existing file's own, a created one's that of `created`
    Bytes name;   // as the program named it
    bool writable = false;
    std::string host;  // the host path it was opened or created at
    // An existing file: what it was at open and after each of its own writes, checked before
    // each write; what it was when the bytes read ahead were last checked, and when.
    Stamp known, ahead_stamp;
    uint64_t ahead_checked = 0;
    // An existing file: the bytes this program wrote to it, by offset, not overlapping; a
    // difference from what it saw that is its own write is no other program's work.
    std::map<int64_t, std::string> own;
    // A created file: written aside until it is put in place at `host`, and its length.
    NewFile created;
    int64_t size = 0;
    bool written = false;  // a created file that had a write
    int failed = 0;        // a created file whose write failed (removed): that code
    int64_t pos = 0;       // the file position
    std::string ahead;     // bytes read ahead, from ahead_at
    int64_t ahead_at = 0;
    std::string gathered;  // writes to a created file not yet written, from gathered_at
    int64_t gathered_at = 0;
  };
  void begin_service() {
    if (on_file_service) on_file_service();
  }
  File* find(uint16_t handle);
  uint16_t add(File file);
  int close_file(uint16_t handle);
  void emit(File& f, const Bytes& bytes);
  int open_error(int err, const std::string& path) const;
  int create_error(int err, const std::string& path) const;
  int put_in_place(File& f);
  int attributes(const std::string& host, uint8_t mask, uint8_t& attribute);
  static Stamp stamp(const HostStat& st);
  int stamp_of(int fd, Stamp& s) const;
  int still_named(const File& f, bool by_bytes) const;
  int write_existing(File& f, const uint8_t* data, uint32_t n, const uint8_t* seen);
  int keep_refused(const File& f, const uint8_t* data, uint32_t n);
  static void note_own(File& f, const uint8_t* data, uint32_t n);
  static bool others_work(const File& f, const std::string& now, const uint8_t* seen);
  int64_t check_ahead(File& f);
  int fail_new_file(File& f, int code);
  int flush(File& f);

  DosConfig config_;
  std::shared_ptr<HostFiles> host_;
  Trace& trace_;
  InputMethod& ime_;
  HostNames& names_;
  NewFiles new_files_;
  std::map<uint16_t, File> files_;
  uint16_t next_handle_ = 5;
  uint64_t moment_ = 1;  // counts the keyboard reads
  Bytes stdout_pending_;
  std::string kept_;
  codes::ShiftJisText text_;  // names in the trace, text on the console and standard output
};

}  // namespace pc
