#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace fs = std::filesystem;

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
  ASSERT_EQ(dos_.create(path("FULL.FNT"), h), 0);
  EXPECT_EQ(write_bytes(dos_, h, "glyphs"), pc::kDiskFull);
}

TEST_F(DosTest, DiskFullOnAFullFileSystem) {
  if (!mount_tmpfs(host("small"), "size=8k")) GTEST_SKIP() << "cannot mount a tmpfs here";
  uint16_t h;
  ASSERT_EQ(dos_.create(path("small/NEW.FNT"), h), 0);
  EXPECT_EQ(write_bytes(dos_, h, std::string(64 * 1024, 'x')), pc::kDiskFull);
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
