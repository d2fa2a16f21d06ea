// A font that other programs write while the editor has it open: a second editor on the
// same font, or another process writing a glyph of the page the editor shows. Real host
// files; each editor runs on its own machine, and the editors and the test take turns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "run/run.h"
#include "support/fonts.h"
#include "support/forwarding_files.h"
#include "support/keys.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;
using pc::Bytes;
using Keys = std::vector<pc::KeyEntry>;

// The error trap's beep, and its line for a refused write on the console.
const char kBeep[] = "beep L64T142O4C<A";
const char kWriteRefused[] = "書き込みができません.\r\n";

const pc::KeyEntry kEnter{"\r"}, kSpace{" "}, kEsc{"\x1b"}, kRight{ext(0x4D)};
const Keys kLeave = {kEsc, {"y"}};

// One editor on its own machine, in a thread of its own. It runs only while the test waits
// in type(), one key each time it finds the keyboard buffer empty.
class Editor {
 public:
  explicit Editor(const std::string& font_path, pc::PcConfig config = {})
      : machine_(std::move(config)) {
    machine_.trace.sink = [this](const std::string& line) { trace_.push_back(line); };
    machine_.dos.on_console = [this](const std::string& s) { console_ += s; };
    machine_.keyboard.on_empty = [this](bool) { next_key(); };
    thread_ = std::thread([this, font_path] {
      int code = -1;
      try {
        code = kdj::run_program(machine_, font_path);
      } catch (const pc::PowerOff&) {
        machine_.dos.close_all();
      }
      std::lock_guard lock(mutex_);
      exit_code_ = code;
      ended_ = true;
      programs_turn_ = false;
      turn_.notify_all();
    });
    take_turn();
  }
  ~Editor() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      programs_turn_ = true;
      turn_.notify_all();
    }
    thread_.join();
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // Returns when the program asks for a key after the last, or has ended.
  void type(const Keys& keys) {
    std::unique_lock lock(mutex_);
    if (ended_) return;
    pending_.assign(keys.begin(), keys.end());
    programs_turn_ = true;
    turn_.notify_all();
    turn_.wait(lock, [this] { return !programs_turn_; });
  }
  bool ended() const { return ended_; }
  int exit_code() const { return exit_code_; }
  const std::string& console() const { return console_; }
  size_t count(const std::string& line) const {
    return static_cast<size_t>(std::count(trace_.begin(), trace_.end(), line));
  }

 private:
  void take_turn() {
    std::unique_lock lock(mutex_);
    turn_.wait(lock, [this] { return !programs_turn_; });
  }
  // In the program's thread.
  void next_key() {
    std::unique_lock lock(mutex_);
    if (pending_.empty()) {
      programs_turn_ = false;
      turn_.notify_all();
      turn_.wait(lock, [this] { return programs_turn_; });
      if (stopping_) throw pc::PowerOff{};
    }
    machine_.keyboard.push(pending_.front().key, pending_.front().shift);
    pending_.pop_front();
  }

  pc::Pc machine_;  // first: constructed before the thread starts
  std::vector<std::string> trace_;
  std::string console_;
  std::mutex mutex_;
  std::condition_variable turn_;
  bool programs_turn_ = true, ended_ = false, stopping_ = false;
  int exit_code_ = -1;
  std::deque<pc::KeyEntry> pending_;
  std::thread thread_;
};

// Another process writes the bytes in place. Some file systems keep times in steps of a few
// milliseconds: its write comes a step after what came before, as a person's would.
void write_from_another_process(const fs::path& file, size_t offset, const std::string& bytes,
                                bool a_step_later = true) {
  if (a_step_later) usleep(20000);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(file.c_str(), O_WRONLY);
    const bool ok = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                                   static_cast<ssize_t>(bytes.size());
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

const CodeBlocks kBlocks = {{0x8140, 0x817E}};

std::string shared_font() {
  return fontx2_double("SHARED", 16, 16, kBlocks);
}

// The font with one code's glyph replaced.
std::string with_glyph(std::string font, uint16_t code, const std::string& glyph) {
  const size_t at = *FontxView(font).offset(code);
  font.replace(at, glyph.size(), glyph);
  return font;
}

// The glyph with its top left dot flipped: what Enter, Space and a save write.
std::string dot_flipped(std::string glyph) {
  glyph[0] = static_cast<char>(glyph[0] ^ 0x80);
  return glyph;
}

// The glyph with the second dot of its top row flipped: Enter, Right, Space.
std::string second_dot_flipped(std::string glyph) {
  glyph[0] = static_cast<char>(glyph[0] ^ 0x40);
  return glyph;
}

const Keys kSaveFirst = {kEnter, kSpace, kEsc, {"C"}, {"y"}};
const Keys kRebuild = {{"\x11"}, {"\x10"}, kSpace, {"\r", pc::kLeftShift}};

// The first editor saves 8140h; the second, open since before, then rebuilds (and copies
// the glyph saved) and saves 8141h: its page read again, the first one's glyph stays. The
// first then saves 8141h as it read it before the second's save: that write would lose the
// second's glyph, and is refused and kept beside the font.
TEST(SharedFont, TwoEditorsOnOneFontNeverWriteOverEachOther) {
  const fs::path dir = temp_dir();
  const fs::path path = dir / "FONT.FNT";
  const std::string font = shared_font();
  const FontxView view(font);
  write_file(path, font);
  Editor second(path.string());
  Editor first(path.string());
  usleep(20000);  // as write_from_another_process
  first.type(kSaveFirst);
  const std::string saved = with_glyph(font, 0x8140, dot_flipped(view.glyph(0x8140)));
  ASSERT_TRUE(read_file(path) == saved) << "the first editor's save did not land";

  second.type(kRebuild);
  const FontxView rebuilt(read_file(dir / "FONT.NEW"));
  ASSERT_TRUE(rebuilt.valid);
  EXPECT_EQ(rebuilt.glyph(0x8140), FontxView(saved).glyph(0x8140));
  EXPECT_EQ(rebuilt.glyph(0x8141), view.glyph(0x8141));

  usleep(20000);
  second.type({kRight, kEnter, kSpace, kEsc, {"C"}, {"y"}});
  EXPECT_FALSE(second.ended());
  EXPECT_EQ(second.console(), "");
  const std::string both = with_glyph(saved, 0x8141, dot_flipped(view.glyph(0x8141)));
  EXPECT_TRUE(read_file(path) == both) << "the second editor's save lost the first one's";

  first.type({kRight, kEnter, kRight, kSpace, kEsc, {"C"}, {"y"}});
  EXPECT_TRUE(first.ended()) << "the first editor wrote over the second one's save";
  EXPECT_EQ(first.exit_code(), 0);
  EXPECT_EQ(first.console(), kWriteRefused);
  EXPECT_EQ(first.count(kBeep), 1u);
  EXPECT_TRUE(read_file(path) == both);
  // What the refused write would have left is kept beside the font.
  EXPECT_TRUE(read_file(dir / "FONT.FNT.kdj-recover") ==
              with_glyph(both, 0x8141, second_dot_flipped(view.glyph(0x8141))));
  EXPECT_EQ(first.count("kept " + path.string() + ".kdj-recover"), 1u);
  second.type(kLeave);
  EXPECT_TRUE(second.ended());
  EXPECT_EQ(second.exit_code(), 0);
  fs::remove_all(dir);
}

// Each writer of the font.
struct Writer {
  const char* name;
  Keys before, last;     // the writer's keys; the other process writes before the last
  uint16_t writes_over;  // a code whose glyph the write goes over as the editor read it
};
const Writer kWriters[] = {
    {"glyph write-back", {kEnter, kSpace, kEsc, {"C"}}, {{"y"}}, 0x8140},
    {"save to another slot", {kEnter, kSpace, kEsc, {"S"}, kRight, kEnter}, {{"y"}}, 0x8141},
    {"page scroll", {{"\x11"}}, {{ext(0x4B)}}, 0x8145},
    {"name change", {{ext(0x3C)}, {"Z"}}, {kEnter}, 0},
};
const Writer& writer(const std::string& name) {
  for (const Writer& w : kWriters)
    if (name == w.name) return w;
  throw std::invalid_argument(name);
}

// Where another process writes: a glyph, or the font's name in the header.
size_t where(const std::string& font, uint16_t code) {
  return code == 0 ? 6 : *FontxView(font).offset(code);
}

// Each writer, after another process wrote bytes the write goes over (the glyph edited, the
// slot saved to, a glyph of the page scrolled, the name): the write is refused as a
// write-protected disk's would be, the file keeps the other process's bytes and nothing of
// the editor's, and what the editor would have written is kept beside it.
TEST(SharedFont, AWriteOverAnotherProgramsChangeIsRefusedAndKept) {
  const std::string font = shared_font();
  const std::string bytes(8, '\x5A');
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    const fs::path dir = temp_dir();
    const fs::path path = dir / "FONT.FNT";
    write_file(path, font);
    Editor editor(path.string());
    editor.type(w.before);
    write_from_another_process(path, where(font, w.writes_over), bytes);
    std::string changed = font;
    changed.replace(where(font, w.writes_over), bytes.size(), bytes);
    editor.type(w.last);
    EXPECT_TRUE(editor.ended()) << "the write was not refused";
    EXPECT_EQ(editor.exit_code(), 0);
    EXPECT_EQ(editor.console(), kWriteRefused);
    EXPECT_EQ(editor.count(kBeep), 1u);
    EXPECT_EQ(editor.count("cursor 06 07"), 1u);
    EXPECT_TRUE(read_file(path) == changed) << "the other process's bytes were written over";
    const std::string kept = read_file(dir / "FONT.FNT.kdj-recover");
    EXPECT_EQ(kept.size(), font.size());
    EXPECT_FALSE(kept == changed) << "the editor's write was not kept";
    fs::remove_all(dir);
  }
}

// Another process's write beside what a writer goes over (a glyph of the page the editor
// read again, a glyph when the name changes) is no conflict: both land.
TEST(SharedFont, AChangeBesideTheWriteIsKept) {
  const std::string font = shared_font();
  const FontxView view(font);
  const std::string glyph(32, '\x5A');
  struct Case {
    const char* writer;
    std::string expected;  // beside the other process's glyph
  };
  std::string renamed = font;
  renamed[6] = 'Z';
  const Case cases[] = {
      {"glyph write-back", with_glyph(font, 0x8140, dot_flipped(view.glyph(0x8140)))},
      {"save to another slot", with_glyph(font, 0x8141, dot_flipped(view.glyph(0x8140)))},
      {"name change", renamed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writer);
    const Writer& w = writer(c.writer);
    const fs::path dir = temp_dir();
    const fs::path path = dir / "FONT.FNT";
    write_file(path, font);
    Editor editor(path.string());
    editor.type(w.before);
    write_from_another_process(path, *view.offset(0x8145), glyph);
    editor.type(w.last);
    EXPECT_FALSE(editor.ended());
    EXPECT_EQ(editor.console(), "");
    EXPECT_TRUE(read_file(path) == with_glyph(c.expected, 0x8145, glyph));
    EXPECT_FALSE(fs::exists(dir / "FONT.FNT.kdj-recover"));
    if (std::string(c.writer) == "save to another slot")
      editor.type({kEsc, {"Q"}});  // a save goes on editing: leave the editor first
    editor.type(kLeave);
    EXPECT_TRUE(editor.ended());
    fs::remove_all(dir);
  }
}

// Changes of the font's times, mode and links, and a rewrite of the same bytes, change none
// of its glyphs: every writer writes after them.
TEST(SharedFont, MetadataChangesNeverRefuseAWrite) {
  struct Change {
    const char* name;
    std::function<void(const fs::path&)> make;
  };
  const Change changes[] = {
      {"touch",
       [](const fs::path& f) { ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), nullptr, 0), 0); }},
      {"touch -a",
       [](const fs::path& f) {
         const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
         ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
       }},
      {"chmod to the same mode", [](const fs::path& f) { ASSERT_EQ(chmod(f.c_str(), 0644), 0); }},
      {"a hard link",
       [](const fs::path& f) { fs::create_hard_link(f, f.parent_path() / "LINK.FNT"); }},
      {"the same bytes rewritten",
       [](const fs::path& f) {
         const std::string bytes = read_file(f);
         write_from_another_process(f, 0, bytes);
       }},
  };
  const std::string font = shared_font();
  const FontxView view(font);
  std::string renamed = font;
  renamed[6] = 'Z';
  struct Expected {
    const char* writer;
    std::string after;
  };
  const Expected writers[] = {
      {"glyph write-back", with_glyph(font, 0x8140, dot_flipped(view.glyph(0x8140)))},
      {"page scroll", ""},
      {"name change", renamed},
  };
  for (const Change& change : changes) {
    for (const Expected& e : writers) {
      SCOPED_TRACE(std::string(change.name) + ", then the " + e.writer);
      const Writer& w = writer(e.writer);
      const fs::path dir = temp_dir();
      const fs::path path = dir / "FONT.FNT";
      write_file(path, font);
      ASSERT_EQ(chmod(path.c_str(), 0644), 0);
      Editor editor(path.string());
      editor.type(w.before);
      usleep(20000);  // as write_from_another_process: the times change
      change.make(path);
      editor.type(w.last);
      EXPECT_FALSE(editor.ended()) << "the write was refused";
      EXPECT_EQ(editor.console(), "");
      const std::string now = read_file(path);
      if (e.after.empty())
        EXPECT_FALSE(now == font) << "the write did not land";
      else
        EXPECT_TRUE(now == e.after) << "the write did not land";
      EXPECT_FALSE(fs::exists(dir / "FONT.FNT.kdj-recover"));
      editor.type(kLeave);
      EXPECT_TRUE(editor.ended());
      fs::remove_all(dir);
    }
  }
}

// A rebuild after another process wrote a glyph of the page the editor read copies the
// glyph as the disk holds it; the font itself is only read.
TEST(SharedFont, ARebuildCopiesWhatTheDiskHoldsNow) {
  const fs::path dir = temp_dir();
  const fs::path path = dir / "FONT.FNT";
  const std::string font = shared_font();
  write_file(path, font);
  Editor editor(path.string());
  editor.type({kRight});
  const std::string glyph(32, '\x5A');
  write_from_another_process(path, *FontxView(font).offset(0x8145), glyph);
  editor.type(kRebuild);
  const std::string changed = with_glyph(font, 0x8145, glyph);
  const FontxView rebuilt(read_file(dir / "FONT.NEW"));
  ASSERT_TRUE(rebuilt.valid);
  EXPECT_EQ(rebuilt.blocks, (CodeBlocks{{0x8100, 0x8100}, {0x8140, 0x817E}}));
  const FontxView now(changed);
  for (uint16_t code = 0x8140; code <= 0x817E; ++code)
    EXPECT_EQ(rebuilt.glyph(code), now.glyph(code)) << std::hex << code;
  EXPECT_TRUE(read_file(path) == changed);
  editor.type(kLeave);
  EXPECT_TRUE(editor.ended());
  EXPECT_EQ(editor.console(), "");
  fs::remove_all(dir);
}

// The host's files with every time fixed, as a file system whose clock steps far apart
// shows them: another program's write within one step leaves them as they were.
class FixedTimes final : public kdjtest::ForwardingFiles {
 public:
  FixedTimes() : ForwardingFiles(files_) {}
  int fstat(int fd, pc::HostStat& st) override { return fixed(ForwardingFiles::fstat(fd, st), st); }
  int stat(const std::string& path, pc::HostStat& st) override {
    return fixed(ForwardingFiles::stat(path, st), st);
  }
  int lstat(const std::string& path, pc::HostStat& st) override {
    return fixed(ForwardingFiles::lstat(path, st), st);
  }

 private:
  static int fixed(int r, pc::HostStat& st) {
    st.mtime_ns = st.ctime_ns = 0;
    return r;
  }
  pc::PosixFiles files_;
};

// An ext4 file system of 128-byte inodes, whose times are whole seconds, in an image file
// mounted on a loop device. ok() is false where the host forbids the mount; why() says why.
class CoarseClockDisk {
 public:
  explicit CoarseClockDisk(const fs::path& root)
      : image_(root / "disk.img"), mount_(root / "disk") {
    fs::create_directories(mount_);
    const std::string make = "truncate -s 8M '" + image_.string() +
                             "' && mkfs.ext4 -q -F -I 128 '" + image_.string() +
                             "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      why_ = "mkfs.ext4 (e2fsprogs) could not make the image";
      return;
    }
    const std::string mount =
        "mount -o loop '" + image_.string() + "' '" + mount_.string() + "' 2>/dev/null";
    if (std::system(mount.c_str()) != 0) {
      why_ = "this host does not allow mounting a loop device (not root, or no loop devices)";
      return;
    }
    ok_ = true;
  }
  ~CoarseClockDisk() {
    if (ok_) std::system(("umount '" + mount_.string() + "'").c_str());
  }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  const fs::path& path() const { return mount_; }

 private:
  fs::path image_, mount_;
  bool ok_ = false;
  std::string why_;
};

// What the times of a file system say of a file.
std::string times_of(const fs::path& file) {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return "";
  return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
         std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
         std::to_string(st.st_ctim.tv_nsec);
}

enum class Clock { loop_mounted_ext4, fixed_times };

class CoarseClock : public testing::TestWithParam<Clock> {};

// On a file system whose times step by a second or more, another program writes what the
// editor's next write goes over within one step: size and times are as before, and only the
// bytes tell. The write is refused and the other program's bytes stay.
TEST_P(CoarseClock, AnotherWriteWithinOneStepIsFoundByItsBytes) {
  const fs::path root = temp_dir();
  std::optional<CoarseClockDisk> disk;
  pc::PcConfig config;
  fs::path dir = root;
  if (GetParam() == Clock::loop_mounted_ext4) {
    disk.emplace(root);
    if (!disk->ok()) {
      const std::string why = disk->why();
      disk.reset();
      fs::remove_all(root);
      GTEST_SKIP() << why;
    }
    dir = disk->path();
  } else {
    config.dos.files = std::make_shared<FixedTimes>();
  }
  const std::string font = shared_font();
  const std::string bytes(8, '\x5A');
  for (const char* name : {"glyph write-back", "page scroll"}) {
    SCOPED_TRACE(name);
    const Writer& w = writer(name);
    const fs::path path = dir / "FONT.FNT";
    std::string changed = font;
    changed.replace(where(font, w.writes_over), bytes.size(), bytes);
    // Within one step of the clock: tried again where the step came between.
    bool within_one_step = false;
    for (int attempt = 0; attempt < 20 && !within_one_step; ++attempt) {
      fs::remove(dir / "FONT.FNT.kdj-recover");
      write_file(path, font);
      const std::string before = times_of(path);
      Editor editor(path.string(), config);
      editor.type(w.before);
      write_from_another_process(path, where(font, w.writes_over), bytes, false);
      within_one_step = GetParam() == Clock::fixed_times || times_of(path) == before;
      if (!within_one_step) continue;
      editor.type(w.last);
      EXPECT_TRUE(editor.ended()) << "the write was not refused";
      EXPECT_EQ(editor.console(), kWriteRefused);
      EXPECT_TRUE(read_file(path) == changed) << "the other program's bytes were written over";
      EXPECT_TRUE(fs::exists(dir / "FONT.FNT.kdj-recover"));
    }
    EXPECT_TRUE(within_one_step) << "no write came within one step of the clock";
  }
  disk.reset();
  fs::remove_all(root);
}

std::string clock_name(const testing::TestParamInfo<Clock>& clock) {
  return clock.param == Clock::loop_mounted_ext4 ? "LoopMountedExt4" : "FixedTimes";
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CoarseClock,
                         testing::Values(Clock::loop_mounted_ext4, Clock::fixed_times), clock_name);

}  // namespace
}  // namespace kdjtest
