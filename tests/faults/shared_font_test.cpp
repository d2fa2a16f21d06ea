// A font that other programs write while the editor has it open: a second editor on the
// same font, or another process writing a glyph of the page the editor shows. Real host
// files; each editor runs on its own machine, and the editors and the test take turns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pc/pc.h"
#include "startup/entry.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;
using pc::Bytes;
using Keys = std::vector<pc::KeyEntry>;

// The error trap's beep, and its line for a refused write on the console.
const char kBeep[] = "beep L64T142O4C<A";
const char kWriteRefused[] = "書き込みができません.\r\n";

pc::KeyEntry ext(uint8_t scan) {
  return {Bytes(1, '\0') + static_cast<char>(scan)};
}
const pc::KeyEntry kEnter{"\r"}, kSpace{" "}, kEsc{"\x1b"}, kRight = ext(0x4D);
const Keys kLeave = {kEsc, {"y"}};

// One editor on its own machine, in a thread of its own. It runs only while the test waits
// in type(), one key each time it finds the keyboard buffer empty.
class Editor {
 public:
  explicit Editor(const std::string& font_path) {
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

  pc::Pc machine_;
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
void write_from_another_process(const fs::path& file, size_t offset, const std::string& bytes) {
  usleep(20000);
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

const Keys kSaveFirst = {kEnter, kSpace, kEsc, {"C"}, {"y"}};
const Keys kRebuild = {{"\x11"}, {"\x10"}, kSpace, {"\r", pc::kLeftShift}};

// The first editor saves 8140h; the second, open since before, then rebuilds (and copies
// the glyph saved) and saves 8141h: that write is refused, and 8140h stays as saved. The
// first goes on writing.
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

  second.type({kRight, kEnter, kSpace, kEsc, {"C"}, {"y"}});
  EXPECT_TRUE(second.ended()) << "the second editor's write was not refused";
  EXPECT_EQ(second.exit_code(), 0);
  EXPECT_EQ(second.console(), kWriteRefused);
  EXPECT_EQ(second.count(kBeep), 1u);
  EXPECT_TRUE(read_file(path) == saved) << "the second editor wrote over the first one's save";

  first.type({kRight, kRight, kEnter, kSpace, kEsc, {"C"}, {"y"}});
  EXPECT_FALSE(first.ended());
  EXPECT_EQ(first.console(), "");
  EXPECT_TRUE(read_file(path) == with_glyph(saved, 0x8142, dot_flipped(view.glyph(0x8142))));
  first.type(kLeave);
  EXPECT_TRUE(first.ended());
  EXPECT_EQ(first.exit_code(), 0);
  fs::remove_all(dir);
}

// Each writer of the font, after another process wrote a glyph of the page the editor read:
// the write is refused as a write-protected disk's would be, and the file keeps the other
// process's glyph and nothing of the editor's.
TEST(SharedFont, AWriteAfterAnotherProgramChangedTheFontIsRefused) {
  struct Writer {
    const char* name;
    Keys before, last;  // the writer's keys; the other process writes before the last
  };
  const Writer writers[] = {
      {"glyph write-back", {kEnter, kSpace, kEsc, {"C"}}, {{"y"}}},
      {"save to another slot", {kEnter, kSpace, kEsc, {"S"}, kRight, kEnter}, {{"y"}}},
      {"page scroll", {{"\x11"}}, {ext(0x4B)}},
      {"name change", {ext(0x3C), {"Z"}}, {kEnter}},
  };
  const std::string font = shared_font();
  const std::string glyph(32, '\x5A');
  const std::string changed = with_glyph(font, 0x8145, glyph);
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    const fs::path dir = temp_dir();
    const fs::path path = dir / "FONT.FNT";
    write_file(path, font);
    Editor editor(path.string());
    editor.type(w.before);
    write_from_another_process(path, *FontxView(font).offset(0x8145), glyph);
    editor.type(w.last);
    EXPECT_TRUE(editor.ended()) << "the write was not refused";
    EXPECT_EQ(editor.exit_code(), 0);
    EXPECT_EQ(editor.console(), kWriteRefused);
    EXPECT_EQ(editor.count(kBeep), 1u);
    EXPECT_EQ(editor.count("cursor 06 07"), 1u);
    EXPECT_TRUE(read_file(path) == changed) << "the other process's glyph was written over";
    fs::remove_all(dir);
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

}  // namespace
}  // namespace kdjtest
