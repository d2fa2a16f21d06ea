#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/host_files.h"
#include "pc/pc.h"
#include "support/file_size_limit.h"
#include "support/replay.h"

namespace fs = std::filesystem;
using kdjtest::FileSizeLimit;

namespace {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kdj-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    machine_.trace.sink = [this](const std::string& line) { trace_.push_back(line); };
  }
  void TearDown() override {
    machine_.dos.close_all();
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) umount2(it->c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }

  // A DOS path (ASCII directory part) for a name in the test directory.
  pc::Bytes path(const pc::Bytes& name) const { return dir_.string() + "/" + name; }
  fs::path host(const std::string& utf8_name) const { return dir_ / utf8_name; }
  void write_host(const fs::path& file, const std::string& bytes) const {
    std::ofstream(file, std::ios::binary) << bytes;
  }
  // Mounts a fresh tmpfs at `where` (created); false when the host does not allow it.
  bool mount_tmpfs(const fs::path& where, const char* options) {
    fs::create_directories(where);
    if (mount("tmpfs", where.c_str(), "tmpfs", 0, options) != 0) return false;
    mounts_.push_back(where.string());
    return true;
  }

  std::string read_host(const fs::path& file) const {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in a directory, sorted; a leftover temporary file shows here.
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }

  fs::path dir_;
  pc::Pc machine_;
  pc::Dos& dos_ = machine_.dos;
  std::vector<std::string> trace_;
  std::vector<std::string> mounts_;
};

int write_bytes(pc::Dos& dos, uint16_t handle, const std::string& bytes) {
  return dos.write(handle, reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()));
}

// n bytes read at the file position, as text.
std::string read_bytes(pc::Dos& dos, uint16_t handle, uint32_t n) {
  std::string bytes(n, '\0');
  uint32_t got = 0;
  EXPECT_EQ(dos.read(handle, reinterpret_cast<uint8_t*>(bytes.data()), n, got), 0);
  bytes.resize(got);
  return bytes;
}

// Another program's write in place, through a descriptor of its own. Some file systems keep
// times in steps of a few milliseconds: it comes a step after what came before, as a write
// by a person at another program would.
void write_elsewhere(const fs::path& file, int64_t offset, const std::string& bytes) {
  usleep(20000);
  const int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0) << file;
  ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

}  // namespace

TEST_F(DosTest, MissingFileDirectoryAndBadNames) {
  uint16_t h = 99;
  EXPECT_EQ(dos_.open(path("NONE.FNT"), pc::Access::read, h), pc::kFileNotFound);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(dos_.open(path("NODIR/NONE.FNT"), pc::Access::read_write, h), pc::kPathNotFound);
  EXPECT_EQ(dos_.open(path("NODIR\\NONE.FNT"), pc::Access::read, h), pc::kPathNotFound);
  EXPECT_EQ(dos_.create(path("NODIR/NEW.FNT"), h), pc::kPathNotFound);
  uint8_t attribute;
  EXPECT_EQ(dos_.find_first(path("NONE.FNT"), 0x16, attribute), pc::kFileNotFound);
  // A file where a directory should be.
  write_host(host("PLAIN"), "x");
  EXPECT_EQ(dos_.open(path("PLAIN/X.FNT"), pc::Access::read, h), pc::kPathNotFound);
  // A name longer than the host allows.
  EXPECT_EQ(dos_.open(path(std::string(300, 'N')), pc::Access::read, h), pc::kBadFileName);
  EXPECT_EQ(dos_.open_count(), 0u);
  EXPECT_TRUE(trace_.empty());
}

TEST_F(DosTest, DirectoryIsAnAccessError) {
  fs::create_directory(host("SUB"));
  uint16_t h;
  EXPECT_EQ(dos_.open(path("SUB"), pc::Access::read, h), pc::kPathFileAccessError);
  EXPECT_EQ(dos_.open(path("SUB"), pc::Access::read_write, h), pc::kPathFileAccessError);
  EXPECT_EQ(dos_.create(path("SUB"), h), pc::kPathFileAccessError);
  uint8_t attribute = 0;
  EXPECT_EQ(dos_.find_first(path("SUB"), 0x16, attribute), 0);
  EXPECT_EQ(attribute & pc::kAttrDirectory, pc::kAttrDirectory);
  EXPECT_EQ(dos_.find_first(path("SUB"), 0x06, attribute), pc::kFileNotFound);
}

TEST_F(DosTest, DiskFullThroughDevFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", host("FULL.FNT"));
  uint16_t h;
  ASSERT_EQ(dos_.open(path("FULL.FNT"), pc::Access::read_write, h), 0);
  EXPECT_EQ(write_bytes(dos_, h, "glyphs"), pc::kDiskFull);
  EXPECT_EQ(dos_.close(h), 0);
  // A create does not write through the link: the new file takes the link's place.
  ASSERT_EQ(dos_.create(path("FULL.FNT"), h), 0);
  EXPECT_EQ(write_bytes(dos_, h, "glyphs"), 0);
  EXPECT_EQ(dos_.close(h), 0);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host("FULL.FNT"))));
}

TEST_F(DosTest, DiskFullOnAFullFileSystem) {
  if (!mount_tmpfs(host("small"), "size=8k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  write_host(host("small/NEW.FNT"), "OLD");
  uint16_t h;
  ASSERT_EQ(dos_.create(path("small/NEW.FNT"), h), 0);
  EXPECT_EQ(write_bytes(dos_, h, std::string(64 * 1024, 'x')), pc::kDiskFull);
  EXPECT_EQ(dos_.close(h), 0);
  // The broken new file is gone; the previous one stays.
  EXPECT_EQ(names(host("small")), (std::vector<std::string>{"NEW.FNT"}));
  EXPECT_EQ(read_host(host("small/NEW.FNT")), "OLD");
}

TEST_F(DosTest, ReadOnlyFileSystemRefusesWrites) {
  if (!mount_tmpfs(host("ro"), "size=64k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  write_host(host("ro/FONT.FNT"), "FONTX2");
  if (mount("tmpfs", host("ro").c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
    GTEST_SKIP() << "cannot remount read-only";
  uint16_t h;
  // A read-only file is no file to open for writing; writing to the disk is what 70 means.
  EXPECT_EQ(dos_.open(path("ro/FONT.FNT"), pc::Access::read_write, h), pc::kPathFileAccessError);
  EXPECT_EQ(dos_.create(path("ro/NEW.FNT"), h), pc::kPermissionDenied);
  EXPECT_EQ(dos_.create(path("ro/FONT.FNT"), h), pc::kPermissionDenied);
  uint8_t attribute = 0;
  ASSERT_EQ(dos_.find_first(path("ro/FONT.FNT"), 0x16, attribute), 0);
  EXPECT_EQ(attribute & pc::kAttrReadOnly, pc::kAttrReadOnly);
  // Reading still works, and a write through the read-only handle is refused.
  ASSERT_EQ(dos_.open(path("ro/FONT.FNT"), pc::Access::read, h), 0);
  uint8_t buffer[8];
  uint32_t got = 0;
  EXPECT_EQ(dos_.read(h, buffer, sizeof buffer, got), 0);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(write_bytes(dos_, h, "x"), pc::kPermissionDenied);
}

TEST_F(DosTest, OwnerReadOnlyFileHasTheAttribute) {
  write_host(host("RO.FNT"), "FONTX2");
  fs::permissions(host("RO.FNT"), fs::perms::owner_read | fs::perms::group_read);
  uint8_t attribute = 0xFF;
  ASSERT_EQ(dos_.find_first(path("RO.FNT"), 0x16, attribute), 0);
  EXPECT_EQ(attribute, pc::kAttrReadOnly);
  uint16_t h;
  EXPECT_EQ(dos_.open(path("RO.FNT"), pc::Access::read_write, h), pc::kPathFileAccessError);
  EXPECT_EQ(dos_.open(path("RO.FNT"), pc::Access::read, h), 0);
  EXPECT_EQ(dos_.create(path("RO.FNT"), h), pc::kPermissionDenied);
  EXPECT_EQ(fs::file_size(host("RO.FNT")), 6u);  // not emptied
  write_host(host("RW.FNT"), "FONTX2");
  ASSERT_EQ(dos_.find_first(path("RW.FNT"), 0x16, attribute), 0);
  EXPECT_EQ(attribute, 0);
}

TEST_F(DosTest, ConfiguredWriteFailure) {
  pc::PcConfig config;
  config.dos.fail_writes = pc::kDiskNotReady;
  pc::Pc failing(config);
  write_host(host("F.FNT"), "FONTX2");
  uint16_t h;
  EXPECT_EQ(failing.dos.create(path("NEW.FNT"), h), pc::kDiskNotReady);
  EXPECT_FALSE(fs::exists(host("NEW.FNT")));
  ASSERT_EQ(failing.dos.open(path("F.FNT"), pc::Access::read_write, h), 0);
  EXPECT_EQ(write_bytes(failing.dos, h, "xx"), pc::kDiskNotReady);
  failing.dos.close_all();
  std::ifstream in(host("F.FNT"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "FONTX2");
}

// Shift-JIS names reach the host as UTF-8 and come back.
TEST_F(DosTest, ShiftJisNamesRoundTrip) {
  const pc::Bytes name = "\x83\x65\x83\x58\x83\x67\x8E\x9A.FNT";  // テスト字.FNT
  const char* utf8 = "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\xE5\xAD\x97.FNT";
  uint16_t h;
  ASSERT_EQ(dos_.create(path(name), h), 0);
  ASSERT_EQ(write_bytes(dos_, h, "FONTX2"), 0);
  ASSERT_EQ(dos_.close(h), 0);
  ASSERT_TRUE(fs::exists(host(utf8)));
  EXPECT_EQ(fs::file_size(host(utf8)), 6u);

  fs::create_directory(host("\xE6\xBC\xA2"));  // 漢
  fs::rename(host(utf8), host("\xE6\xBC\xA2") / utf8);
  const pc::Bytes nested = dir_.string() + "\\\x8A\xBF\\" + name;  // backslashes separate
  ASSERT_EQ(dos_.open(nested, pc::Access::read, h), 0);
  uint8_t buffer[6];
  uint32_t got;
  ASSERT_EQ(dos_.read(h, buffer, 6, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), got), "FONTX2");
  dos_.close(h);

  // The trace names the files as the program did, in UTF-8.
  std::string flat = dir_.string() + "/" + utf8;
  std::string deep = dir_.string() + "\\\xE6\xBC\xA2\\" + utf8;
  EXPECT_EQ(trace_, (std::vector<std::string>{"create " + flat, "write " + flat + " 0 6",
                                              "close " + flat, "open " + deep + " ro",
                                              "read " + deep + " 0 6", "close " + deep}));
}

TEST_F(DosTest, NameWithoutShiftJisFormStillOpens) {
  const std::string utf8 = "caf\xC3\xA9.FNT";  // café: é has no Shift-JIS form
  write_host(host(utf8), "abc");
  uint16_t h;
  ASSERT_EQ(dos_.open(path(utf8), pc::Access::read_write, h), 0);
  uint8_t attribute = 0xFF;
  EXPECT_EQ(dos_.find_first(path(utf8), 0x16, attribute), 0);
  EXPECT_EQ(attribute, 0);
}

TEST_F(DosTest, ReadsPastTheEndAndSeeks) {
  write_host(host("D.FNT"), "0123456789");
  uint16_t h;
  ASSERT_EQ(dos_.open(path("D.FNT"), pc::Access::read_write, h), 0);
  uint32_t length = 0;
  EXPECT_EQ(dos_.length(h, length), 0);
  EXPECT_EQ(length, 10u);
  ASSERT_EQ(dos_.seek(h, 8), 0);
  uint8_t buffer[4] = {};
  uint32_t got = 99;
  EXPECT_EQ(dos_.read(h, buffer, 4, got), 0);
  EXPECT_EQ(got, 2u);
  ASSERT_EQ(dos_.seek(h, 2), 0);
  EXPECT_EQ(write_bytes(dos_, h, "AB"), 0);
  dos_.close(h);
  EXPECT_FALSE(dos_.is_open(h));
  EXPECT_NE(dos_.close(h), 0);
  std::ifstream in(host("D.FNT"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "01AB456789");
}

TEST_F(DosTest, ConsoleAndStandardOutputConvertShiftJis) {
  std::string out, console;
  dos_.on_stdout = [&](const std::string& s) { out += s; };
  dos_.on_console = [&](const std::string& s) { console += s; };
  for (char c : std::string("A\x82\xA0\r\n")) dos_.put_char(static_cast<uint8_t>(c));  // Aあ
  EXPECT_EQ(out, "A\xE3\x81\x82\r\n");
  uint16_t h;
  ASSERT_EQ(dos_.open("cons:", pc::Access::read_write, h), 0);
  EXPECT_EQ(write_bytes(dos_, h, "\x83\x47\x83\x89\x81\x5B 70\r\n"), 0);  // エラー 70
  EXPECT_EQ(console, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC 70\r\n");
  EXPECT_TRUE(trace_.empty());  // the console is no font file
}

// MS$KANJI gives the input method's entry; function 5 reads and sets the mode byte.
TEST_F(DosTest, KanjiDeviceAndInputMethodEntry) {
  pc::PcConfig config;
  config.ime_mode = 0x05;
  pc::Pc with_ime(config);
  std::vector<std::string> trace;
  with_ime.trace.sink = [&](const std::string& line) { trace.push_back(line); };
  uint16_t h;
  ASSERT_EQ(with_ime.dos.open("MS$KANJI", pc::Access::read, h), 0);
  uint8_t entry_bytes[4] = {};
  uint16_t got = 0;
  ASSERT_EQ(with_ime.dos.ioctl_read(h, entry_bytes, 4, got), 0);
  ASSERT_EQ(got, 4);
  uint32_t entry = entry_bytes[0] | entry_bytes[1] << 8 | entry_bytes[2] << 16 |
                   static_cast<uint32_t>(entry_bytes[3]) << 24;
  EXPECT_NE(entry, 0u);
  EXPECT_EQ(with_ime.dos.close(h), 0);

  std::array<uint8_t, 13> block{};
  block[0] = 5;  // function 5, read
  with_ime.ime.call(entry, block);
  EXPECT_EQ(block[2], 0x05);
  block = {};
  block[0] = 5;
  block[2] = 0x89;
  block[3] = 0x80;  // set
  with_ime.ime.call(entry, block);
  EXPECT_EQ(with_ime.ime.mode(), 0x89);
  block = {};
  block[0] = 4;  // another function: nothing happens
  with_ime.ime.call(entry, block);
  EXPECT_EQ(trace, (std::vector<std::string>{"ime-get 05", "ime-set 89"}));

  pc::PcConfig none;
  none.ime = false;
  pc::Pc without(none);
  EXPECT_EQ(without.dos.open("ms$kanji", pc::Access::read, h), pc::kFileNotFound);
  EXPECT_EQ(without.ime.entry_address(), 0u);
}

// What stands at a new file's name before a create, and what must come out of it untouched.
struct AtTheName {
  const char* name;
  std::function<void(const fs::path& dir)> plant;
  std::map<std::string, std::string> untouched;  // file (relative to dir) -> bytes
};

TEST_F(DosTest, CreateNeverWritesThroughWhatIsAtTheName) {
  const std::vector<AtTheName> cases = {
      {"nothing", [](const fs::path&) {}, {}},
      {"an older file", [this](const fs::path& d) { write_host(d / "F.NEW", "OLDER"); }, {}},
      {"a link to a file elsewhere",
       [this](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         write_host(d / "elsewhere/victim.txt", "VICTIM");
         fs::create_symlink("elsewhere/victim.txt", d / "F.NEW");
       },
       {{"elsewhere/victim.txt", "VICTIM"}}},
      {"a dangling link",
       [](const fs::path& d) {
         fs::create_directory(d / "elsewhere");
         fs::create_symlink("elsewhere/made.txt", d / "F.NEW");
       },
       {}},
      {"a hard link to the font",
       [](const fs::path& d) { fs::create_hard_link(d / "F.FNT", d / "F.NEW"); },
       {}},
      {"a link to the font",
       [](const fs::path& d) { fs::create_symlink("F.FNT", d / "F.NEW"); },
       {}},
      {"a FIFO", [](const fs::path& d) { ASSERT_EQ(mkfifo((d / "F.NEW").c_str(), 0644), 0); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / "case";
    fs::create_directory(d);
    write_host(d / "F.FNT", "FONTX2 the font");
    c.plant(d);
    const auto before = names(d);
    trace_.clear();
    uint16_t h;
    const pc::Bytes name = (d / "F.NEW").string();
    ASSERT_EQ(dos_.create(name, h), 0);
    ASSERT_EQ(write_bytes(dos_, h, "NEWFILE"), 0);
    ASSERT_EQ(dos_.close(h), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(d / "F.NEW")));
    EXPECT_EQ(read_host(d / "F.NEW"), "NEWFILE");
    EXPECT_EQ(read_host(d / "F.FNT"), "FONTX2 the font");
    for (const auto& [file, bytes] : c.untouched) EXPECT_EQ(read_host(d / file), bytes) << file;
    EXPECT_FALSE(fs::exists(d / "elsewhere/made.txt"));
    auto expected = before;
    if (std::find(expected.begin(), expected.end(), "F.NEW") == expected.end())
      expected.push_back("F.NEW");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(d), expected) << "a temporary file was left";
    EXPECT_EQ(trace_, (std::vector<std::string>{"create " + name, "write " + name + " 0 7",
                                                "close " + name}));
    fs::remove_all(d);
  }
}

// The rebuild's way: create, close, open again for writing, write, close. The previous file
// stays at the name until the new one is closed complete.
TEST_F(DosTest, CreatedFileReopenedForWritingIsPutInPlaceWhenClosed) {
  write_host(host("F.NEW"), "OLDER");
  uint16_t h;
  ASSERT_EQ(dos_.create(path("F.NEW"), h), 0);
  ASSERT_EQ(dos_.close(h), 0);
  EXPECT_EQ(read_host(host("F.NEW")), "OLDER");
  ASSERT_EQ(dos_.open(path("F.NEW"), pc::Access::read_write, h), 0);
  ASSERT_EQ(write_bytes(dos_, h, "NEW"), 0);
  EXPECT_EQ(read_host(host("F.NEW")), "OLDER");
  ASSERT_EQ(dos_.close(h), 0);
  EXPECT_EQ(read_host(host("F.NEW")), "NEW");
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"F.NEW"}));

  // Created and closed empty: the name holds an empty file for any other look at it.
  ASSERT_EQ(dos_.create(path("E.NEW"), h), 0);
  ASSERT_EQ(dos_.close(h), 0);
  uint8_t attribute = 0xFF;
  EXPECT_EQ(dos_.find_first(path("E.NEW"), 0x16, attribute), 0);
  EXPECT_EQ(fs::file_size(host("E.NEW")), 0u);
  ASSERT_EQ(dos_.create(path("G.NEW"), h), 0);
  ASSERT_EQ(dos_.close(h), 0);
  dos_.close_all();
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"E.NEW", "F.NEW", "G.NEW"}));
  const std::string f = path("F.NEW");
  EXPECT_EQ(std::vector<std::string>(trace_.begin(), trace_.begin() + 5),
            (std::vector<std::string>{"create " + f, "close " + f, "open " + f + " rw",
                                      "write " + f + " 0 3", "close " + f}));
}

TEST_F(DosTest, FailedWriteToANewFileRemovesItAndKeepsTheOlder) {
  write_host(host("F.NEW"), "OLDER");
  uint16_t h;
  {
    FileSizeLimit limit(4);
    ASSERT_EQ(dos_.create(path("F.NEW"), h), 0);
    ASSERT_EQ(dos_.close(h), 0);
    ASSERT_EQ(dos_.open(path("F.NEW"), pc::Access::read_write, h), 0);
    EXPECT_EQ(write_bytes(dos_, h, "NEWFILE"), pc::kDiskFull);
    EXPECT_EQ(write_bytes(dos_, h, "X"), pc::kDiskFull);
  }
  EXPECT_EQ(dos_.close(h), 0);
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"F.NEW"}));
  EXPECT_EQ(read_host(host("F.NEW")), "OLDER");
  // Also when the program ends instead of closing it.
  {
    FileSizeLimit limit(0);
    ASSERT_EQ(dos_.create(path("G.NEW"), h), 0);
    EXPECT_EQ(write_bytes(dos_, h, "NEWFILE"), pc::kDiskFull);
  }
  dos_.close_all();
  EXPECT_EQ(names(dir_), (std::vector<std::string>{"F.NEW"}));
}

// An existing file opened for writing is written only while it is still the file at its
// name, as it was at open or after its own last write.
struct ChangedUnderneath {
  const char* name;
  std::function<void(const fs::path& file)> change;
  int code;
};

TEST_F(DosTest, InPlaceWriteOnlyToTheNamedFileAtItsLength) {
  const std::vector<ChangedUnderneath> cases = {
      {"unchanged", [](const fs::path&) {}, 0},
      {"truncated", [](const fs::path& f) { fs::resize_file(f, 4); }, pc::kPermissionDenied},
      {"grown", [](const fs::path& f) { fs::resize_file(f, 20); }, pc::kPermissionDenied},
      {"deleted", [](const fs::path& f) { fs::remove(f); }, pc::kPermissionDenied},
      {"replaced",
       [this](const fs::path& f) {
         write_host(f.string() + ".tmp", "ANOTHER ONE");
         fs::rename(f.string() + ".tmp", f);
       },
       pc::kPermissionDenied},
      {"its folder moved",
       [](const fs::path& f) { fs::rename(f.parent_path(), f.parent_path().string() + "-moved"); },
       0},
      // At the same length: only its times tell.
      {"written in place", [](const fs::path& f) { write_elsewhere(f, 4, "zz"); },
       pc::kPermissionDenied},
      {"written in place, its modification time put back",
       [](const fs::path& f) {
         struct stat before;
         ASSERT_EQ(stat(f.c_str(), &before), 0);
         write_elsewhere(f, 4, "zz");
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       },
       pc::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / "case";
    fs::create_directory(d);
    write_host(d / "F.FNT", "0123456789");
    uint16_t h;
    ASSERT_EQ(dos_.open((d / "F.FNT").string(), pc::Access::read_write, h), 0);
    ASSERT_EQ(write_bytes(dos_, h, "AB"), 0);  // its own writes keep it the same file
    c.change(d / "F.FNT");
    ASSERT_EQ(dos_.seek(h, 8), 0);
    EXPECT_EQ(write_bytes(dos_, h, "XY"), c.code);
    dos_.close(h);
    if (c.code != 0 && fs::exists(d / "F.FNT")) {
      const std::string now = read_host(d / "F.FNT");
      EXPECT_EQ(now.find("XY"), std::string::npos) << now;
      EXPECT_LE(now.size(), 20u);
    }
    if (c.code == 0) {
      const fs::path where = fs::exists(d) ? d : fs::path(d.string() + "-moved");
      EXPECT_EQ(read_host(where / "F.FNT"), "AB234567XY");
      fs::remove_all(where);
    }
    fs::remove_all(d);
  }
}

// A write that says what the program saw of the bytes it goes over is judged by those
// bytes on the disk: the file's times, mode and links, a change elsewhere and a rewrite of the
// same bytes let it through; a change of those bytes (even with the times put back), a
// change of length and another file at the name refuse it and keep it beside the file.
TEST_F(DosTest, AWriteOverSeenBytesIsJudgedByThem) {
  const std::vector<ChangedUnderneath> cases = {
      {"unchanged", [](const fs::path&) {}, 0},
      {"touched",
       [](const fs::path& f) { ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), nullptr, 0), 0); }, 0},
      {"its mode set again", [](const fs::path& f) { ASSERT_EQ(chmod(f.c_str(), 0640), 0); }, 0},
      {"hard-linked", [](const fs::path& f) { fs::create_hard_link(f, f.string() + ".link"); }, 0},
      {"written elsewhere", [](const fs::path& f) { write_elsewhere(f, 11, "zz"); }, 0},
      {"the same bytes rewritten", [](const fs::path& f) { write_elsewhere(f, 8, "89"); }, 0},
      {"written over", [](const fs::path& f) { write_elsewhere(f, 8, "zz"); },
       pc::kPermissionDenied},
      {"written over, its times put back",
       [](const fs::path& f) {
         struct stat before;
         ASSERT_EQ(stat(f.c_str(), &before), 0);
         write_elsewhere(f, 9, "z");
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       },
       pc::kPermissionDenied},
      {"grown", [](const fs::path& f) { fs::resize_file(f, 20); }, pc::kPermissionDenied},
      {"replaced",
       [this](const fs::path& f) {
         write_host(f.string() + ".tmp", "0123456789wxyz");
         fs::rename(f.string() + ".tmp", f);
       },
       pc::kPermissionDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path d = dir_ / "case";
    fs::create_directory(d);
    write_host(d / "F.FNT", "0123456789wxyz");
    fs::permissions(d / "F.FNT", static_cast<fs::perms>(0640));
    uint16_t h;
    ASSERT_EQ(dos_.open((d / "F.FNT").string(), pc::Access::read_write, h), 0);
    ASSERT_EQ(write_bytes(dos_, h, "AB"), 0);
    c.change(d / "F.FNT");
    ASSERT_EQ(dos_.seek(h, 0), 0);
    // Its own write is no other program's: "AB" where it saw "01".
    const std::string data = "ab2345678Y", seen = "0123456789";
    EXPECT_EQ(dos_.write_over(h, reinterpret_cast<const uint8_t*>(data.data()), 10,
                              reinterpret_cast<const uint8_t*>(seen.data())),
              c.code);
    dos_.close(h);
    if (c.code == 0) {
      EXPECT_EQ(read_host(d / "F.FNT").substr(0, 10), data);
      EXPECT_FALSE(fs::exists(d / "F.FNT.kdj-recover"));
    } else {
      EXPECT_EQ(read_host(d / "F.FNT.kdj-recover").substr(0, 10), data);
      EXPECT_EQ(fs::status(d / "F.FNT.kdj-recover").permissions(), static_cast<fs::perms>(0640));
      EXPECT_EQ(read_host(d / "F.FNT").find('Y'), std::string::npos);
    }
    fs::remove_all(d);
  }
}

// The read-only attribute says whether this process may write the file, not only whether
// its owner may: a root-owned 644 file seen by another user.
TEST_F(DosTest, ReadOnlyAttributeForAFileThisUserCannotWrite) {
  if (geteuid() != 0) {
    if (access("/etc/passwd", W_OK) == 0) GTEST_SKIP() << "no file this user cannot write";
    uint8_t attribute = 0;
    ASSERT_EQ(dos_.find_first("/etc/passwd", 0x16, attribute), 0);
    EXPECT_EQ(attribute, pc::kAttrReadOnly);
    uint16_t h;
    EXPECT_EQ(dos_.open("/etc/passwd", pc::Access::read_write, h), pc::kPathFileAccessError);
    return;
  }
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  write_host(host("ROOT.FNT"), "FONTX2");
  fs::permissions(host("ROOT.FNT"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const pc::Bytes name = path("ROOT.FNT");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    pc::Pc other;
    uint8_t attribute = 0;
    uint16_t h;
    const bool ok = other.dos.find_first(name, 0x16, attribute) == 0 &&
                    attribute == pc::kAttrReadOnly &&
                    other.dos.open(name, pc::Access::read_write, h) == pc::kPathFileAccessError &&
                    other.dos.open(name, pc::Access::read, h) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become another user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Root itself may write it: no read-only attribute.
  uint8_t attribute = 0xFF;
  ASSERT_EQ(dos_.find_first(name, 0x16, attribute), 0);
  EXPECT_EQ(attribute, 0);
}

// Only files and folders are DOS files: a FIFO, socket or device is not found, and opening
// one never waits.
TEST_F(DosTest, FifoAndDevicesAreNotFound) {
  ASSERT_EQ(mkfifo(host("FIFO.FNT").c_str(), 0644), 0);
  uint16_t h;
  uint8_t attribute;
  EXPECT_EQ(dos_.find_first(path("FIFO.FNT"), 0x16, attribute), pc::kFileNotFound);
  EXPECT_EQ(dos_.open(path("FIFO.FNT"), pc::Access::read, h), pc::kFileNotFound);
  EXPECT_EQ(dos_.open(path("FIFO.FNT"), pc::Access::read_write, h), pc::kFileNotFound);
  EXPECT_EQ(dos_.find_first("/dev/zero", 0x16, attribute), pc::kFileNotFound);
  EXPECT_EQ(dos_.open_count(), 0u);
  EXPECT_TRUE(trace_.empty());
}

// The files in memory give DOS the same answers as the host's file system.
// What was read ahead serves the reads only while the file is as it was: after a keyboard
// read (the program may have waited meanwhile), another program's write is read as it is on
// the disk, through a handle that may write and one that only reads.
TEST_F(DosTest, ReadAheadIsCheckedAgainstTheDiskAfterEachKeyboardRead) {
  for (pc::Access access : {pc::Access::read_write, pc::Access::read}) {
    SCOPED_TRACE(access == pc::Access::read ? "read only" : "read and write");
    write_host(host("F.FNT"), "0123456789");
    uint16_t h;
    ASSERT_EQ(dos_.open(path("F.FNT"), access, h), 0);
    EXPECT_EQ(read_bytes(dos_, h, 4), "0123");
    write_elsewhere(host("F.FNT"), 5, "ab");
    machine_.keyboard.read();
    EXPECT_EQ(read_bytes(dos_, h, 4), "4ab7");
    // Longer now: read as far as it goes.
    write_elsewhere(host("F.FNT"), 10, "XYZ");
    machine_.keyboard.read();
    EXPECT_EQ(read_bytes(dos_, h, 8), "89XYZ");
    dos_.close(h);
  }
}

// A create (and the rename that puts the new file in place) is at the name converted from
// the program's, never at a file of the same characters as raw Shift-JIS bytes, which only
// an open of an existing file may find.
TEST_F(DosTest, CreatedFileIsAtItsConvertedNameNeverAtARawByteTwin) {
  const pc::Bytes font = "\x93\xFA\x96\x7B.FNT", rebuilt = "\x93\xFA\x96\x7B.NEW";  // 日本
  write_host(host(font), "OLD DISK FONT");
  write_host(host(rebuilt), "OLD DISK NEW");
  uint16_t h;
  ASSERT_EQ(dos_.open(path(font), pc::Access::read, h), 0);
  EXPECT_EQ(read_bytes(dos_, h, 13), "OLD DISK FONT");
  dos_.close(h);
  // Created, closed empty, opened again and written: the rebuild's way.
  ASSERT_EQ(dos_.create(path(rebuilt), h), 0);
  ASSERT_EQ(dos_.close(h), 0);
  ASSERT_EQ(dos_.open(path(rebuilt), pc::Access::read_write, h), 0);
  ASSERT_EQ(write_bytes(dos_, h, "REBUILT"), 0);
  ASSERT_EQ(dos_.close(h), 0);
  EXPECT_EQ(read_host(host("\xE6\x97\xA5\xE6\x9C\xAC.NEW")), "REBUILT");
  EXPECT_EQ(read_host(host(rebuilt)), "OLD DISK NEW");
  // And once more, now that the converted name exists.
  ASSERT_EQ(dos_.create(path(rebuilt), h), 0);
  ASSERT_EQ(write_bytes(dos_, h, "AGAIN"), 0);
  ASSERT_EQ(dos_.close(h), 0);
  EXPECT_EQ(read_host(host("\xE6\x97\xA5\xE6\x9C\xAC.NEW")), "AGAIN");
  EXPECT_EQ(read_host(host(rebuilt)), "OLD DISK NEW");
  EXPECT_EQ(names(dir_).size(), 3u);
}

TEST(DosFiles, MemoryAndHostAnswerAlike) {
  const std::string dir = kdjtest::temp_dir().string();
  auto memory = std::make_shared<pc::MemoryFiles>();
  memory->make_folder(dir);
  memory->make_folder(dir + "/SUB");
  memory->put(dir + "/F.FNT", "FONTX2");
  memory->put(dir + "/RO.FNT", "FONTX2", 0444);
  memory->put(dir + "/PLAIN", "x");
  fs::create_directory(dir + "/SUB");
  std::ofstream(dir + "/F.FNT") << "FONTX2";
  std::ofstream(dir + "/RO.FNT") << "FONTX2";
  fs::permissions(dir + "/RO.FNT", fs::perms::owner_read);
  std::ofstream(dir + "/PLAIN") << "x";

  // Each step's result on a machine, as text.
  auto answers = [&](std::shared_ptr<pc::HostFiles> files) {
    pc::PcConfig config;
    config.dos.files = std::move(files);
    pc::Pc machine(config);
    pc::Dos& dos = machine.dos;
    std::vector<std::string> trace;
    machine.trace.sink = [&](const std::string& line) { trace.push_back(line); };
    std::vector<int> codes;
    uint16_t h = 0;
    uint8_t attribute = 0;
    for (const char* name : {"/NONE.FNT", "/NODIR/X.FNT", "/PLAIN/X.FNT", "/SUB", "/F.FNT"})
      codes.push_back(dos.open(dir + name, pc::Access::read, h));
    dos.close(h);
    for (const char* name : {"/RO.FNT", "/SUB", "/F.FNT"}) {
      codes.push_back(dos.open(dir + name, pc::Access::read_write, h));
      codes.push_back(dos.find_first(dir + name, 0x16, attribute));
      codes.push_back(attribute);
    }
    codes.push_back(dos.find_first(dir + "/SUB", 0x06, attribute));
    codes.push_back(write_bytes(dos, h, "AB"));
    uint8_t buffer[8];
    uint32_t got = 0;
    codes.push_back(dos.seek(h, 4));
    codes.push_back(dos.read(h, buffer, 8, got));
    codes.push_back(static_cast<int>(got));
    uint32_t length = 0;
    codes.push_back(dos.length(h, length));
    codes.push_back(static_cast<int>(length));
    dos.close(h);
    for (const char* name : {"/NODIR/N.NEW", "/SUB", "/RO.FNT", "/N.NEW"})
      codes.push_back(dos.create(dir + name, h));
    codes.push_back(write_bytes(dos, h, "NEW"));
    codes.push_back(dos.close(h));
    codes.push_back(dos.find_first(dir + "/N.NEW", 0x16, attribute));
    std::string text;
    for (int c : codes) text += std::to_string(c) + " ";
    for (const auto& line : trace) text += "\n" + line;
    return text;
  };
  const std::string on_host = answers(std::make_shared<pc::PosixFiles>());
  EXPECT_EQ(answers(memory), on_host);
  EXPECT_EQ(on_host.substr(0, on_host.find('\n')),
            "53 76 76 75 0 75 0 1 75 0 16 0 0 0 53 0 0 0 2 0 6 76 75 70 0 0 0 0 ");
  std::string bytes;
  ASSERT_TRUE(memory->get(dir + "/F.FNT", bytes));
  EXPECT_EQ(bytes, "ABNTX2");
  ASSERT_TRUE(memory->get(dir + "/N.NEW", bytes));
  EXPECT_EQ(bytes, "NEW");
  EXPECT_EQ(memory->names().size(), 4u);  // no temporary file left
  fs::remove_all(dir);
}

// Host calls, counted, over files in memory.
class CountedFiles final : public pc::HostFiles {
 public:
  pc::MemoryFiles files;
  int reads = 0, writes = 0;
  int open(const std::string& path, int flags, uint32_t mode) override {
    return files.open(path, flags, mode);
  }
  int close(int fd) override { return files.close(fd); }
  int64_t read_at(int fd, void* buffer, size_t n, int64_t offset) override {
    ++reads;
    return files.read_at(fd, buffer, n, offset);
  }
  int64_t write_at(int fd, const void* data, size_t n, int64_t offset) override {
    ++writes;
    return files.write_at(fd, data, n, offset);
  }
  int fstat(int fd, pc::HostStat& st) override { return files.fstat(fd, st); }
  int stat(const std::string& path, pc::HostStat& st) override { return files.stat(path, st); }
  int lstat(const std::string& path, pc::HostStat& st) override { return files.lstat(path, st); }
  int rename(const std::string& from, const std::string& to) override {
    return files.rename(from, to);
  }
  int unlink(const std::string& path) override { return files.unlink(path); }
  int fchmod(int fd, uint32_t mode) override { return files.fchmod(fd, mode); }
  bool may_write(const std::string& path) override { return files.may_write(path); }
};

// As DOS's buffers: reads are read ahead and a new file's writes gathered, while a write to
// an existing file is on the disk when the write returns.
TEST(DosFiles, BuffersReadsAndNewFilesWritesButNotTheFonts) {
  auto counted = std::make_shared<CountedFiles>();
  std::string font;
  for (int i = 0; i < 100000; ++i) font += static_cast<char>(i * 7);
  counted->files.put("F.FNT", font);
  pc::PcConfig config;
  config.dos.files = counted;
  pc::Pc machine(config);
  pc::Dos& dos = machine.dos;
  uint16_t in = 0, out = 0;
  ASSERT_EQ(dos.open("F.FNT", pc::Access::read_write, in), 0);
  ASSERT_EQ(dos.create("F.NEW", out), 0);
  ASSERT_EQ(dos.close(out), 0);
  ASSERT_EQ(dos.open("F.NEW", pc::Access::read_write, out), 0);
  std::string copied;
  for (uint32_t at = 0; at < font.size(); at += 72) {
    uint8_t glyph[72];
    uint32_t got = 0;
    ASSERT_EQ(dos.seek(in, at), 0);
    ASSERT_EQ(dos.read(in, glyph, 72, got), 0);
    ASSERT_EQ(got, std::min<uint32_t>(72, static_cast<uint32_t>(font.size() - at)));
    ASSERT_EQ(dos.write(out, glyph, got), 0);
    copied.append(reinterpret_cast<char*>(glyph), got);
  }
  EXPECT_EQ(copied, font);
  EXPECT_LE(counted->reads, 3);
  EXPECT_LE(counted->writes, 2);
  ASSERT_EQ(dos.close(out), 0);
  std::string bytes;
  ASSERT_TRUE(counted->files.get("F.NEW", bytes));
  EXPECT_EQ(bytes, font);

  // In place: on the disk at once, and read back as written.
  const int writes = counted->writes;
  ASSERT_EQ(dos.seek(in, 10), 0);
  ASSERT_EQ(write_bytes(dos, in, "XYZ"), 0);
  EXPECT_EQ(counted->writes, writes + 1);
  ASSERT_TRUE(counted->files.get("F.FNT", bytes));
  EXPECT_EQ(bytes.substr(10, 3), "XYZ");
  uint8_t back[5];
  uint32_t got = 0;
  ASSERT_EQ(dos.seek(in, 9), 0);
  ASSERT_EQ(dos.read(in, back, 5, got), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 5), font.substr(9, 1) + "XYZ" + font[13]);
}

// In memory as on the host: what was read ahead is checked once after each keyboard read,
// with no read of the file while it is unchanged, and read again when another descriptor
// wrote it.
TEST(DosFiles, ReadAheadIsCheckedOnceAfterEachKeyboardRead) {
  auto counted = std::make_shared<CountedFiles>();
  counted->files.put("F.FNT", "0123456789");
  pc::PcConfig config;
  config.dos.files = counted;
  pc::Pc machine(config);
  uint16_t h = 0;
  ASSERT_EQ(machine.dos.open("F.FNT", pc::Access::read_write, h), 0);
  EXPECT_EQ(read_bytes(machine.dos, h, 4), "0123");
  machine.keyboard.read();
  EXPECT_EQ(read_bytes(machine.dos, h, 4), "4567");
  EXPECT_EQ(counted->reads, 1);
  const int other = counted->files.open("F.FNT", O_RDWR, 0);
  ASSERT_GE(other, 0);
  ASSERT_EQ(counted->files.write_at(other, "ab", 2, 8), 2);
  counted->files.close(other);
  machine.keyboard.read();
  ASSERT_EQ(machine.dos.seek(h, 6), 0);
  EXPECT_EQ(read_bytes(machine.dos, h, 4), "67ab");
  EXPECT_EQ(counted->reads, 2);
  // The other descriptor's write refuses this one's.
  EXPECT_EQ(write_bytes(machine.dos, h, "XY"), pc::kPermissionDenied);
}

// A gathered write that fails when written out fails as a write: at the call that wrote it
// out or at the close, and the new file goes.
TEST(DosFiles, FailedWriteOutOfGatheredWritesIsAFailedWrite) {
  for (size_t capacity : {size_t{100}, size_t{5000}, size_t{600000}}) {
    SCOPED_TRACE(capacity);
    auto memory = std::make_shared<pc::MemoryFiles>();
    memory->put("F.NEW", "OLDER");
    memory->capacity = capacity;
    pc::PcConfig config;
    config.dos.files = memory;
    pc::Pc machine(config);
    uint16_t h = 0;
    ASSERT_EQ(machine.dos.create("F.NEW", h), 0);
    int code = 0, writes = 0;
    const std::string glyph(72, 'g');
    while (code == 0 && writes < 10000) {
      code = write_bytes(machine.dos, h, glyph);
      ++writes;
    }
    const int at_close = machine.dos.close(h);
    EXPECT_EQ(code == 0 ? at_close : code, pc::kDiskFull);
    if (code != 0) {
      EXPECT_EQ(at_close, 0);
    }
    std::string bytes;
    ASSERT_TRUE(memory->get("F.NEW", bytes));
    EXPECT_EQ(bytes, "OLDER");
    EXPECT_EQ(memory->names(), (std::vector<std::string>{"F.NEW"}));
  }
}
