// Every writer of the program under a refused write, a full disk and a vanished directory:
// real host failures where the machine allows them (a read-only bind mount, a full tmpfs, a
// directory moved away while the program runs), the emulated DOS's failure otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "run/run.h"
#include "sessions/session_model.h"
#include "startup/startup_rig.h"
#include "support/file_size_limit.h"
#include "support/fonts.h"
#include "support/keys.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;
using pc::Bytes;
using Lines = std::vector<std::string>;

const char kBeep[] = "beep L64T142O4C<A";
// The console's lines, in UTF-8.
const char kWriteRefused[] = "書き込みができません.\r\n";
const char kErrorLineTail[] = "番のエラーが発生しました.作者に連絡ください.\r\n";

// A 24 x 24 font whose first page (189 glyphs, 13,608 bytes from offset 26) spans whole
// 4 KiB blocks, so that a copy with those blocks left as holes needs new space when the
// page is written back.
const CodeBlocks kBlocks = {{0x8140, 0x81FC}, {0x8240, 0x8250}};
constexpr size_t kHoleFrom = 4096, kHoleTo = 12288;

std::string fault_font() {
  std::string f = fontx2_double("FAULT", 24, 24, kBlocks);
  std::fill(f.begin() + kHoleFrom, f.begin() + kHoleTo, '\0');
  return f;
}

// Writes the font with the zero blocks as holes.
void write_sparse(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), kHoleFrom, 0), static_cast<ssize_t>(kHoleFrom));
  const size_t rest = bytes.size() - kHoleTo;
  ASSERT_EQ(::pwrite(fd, bytes.data() + kHoleTo, rest, kHoleTo), static_cast<ssize_t>(rest));
  ::close(fd);
}

// A small tmpfs, filled up once the font is on it.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& where) : path_(where) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool ok() const { return mounted_; }
  const fs::path& path() const { return path_; }
  // Takes every free block.
  void fill() {
    const int fd = ::open((path_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'x');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(fd, chunk.data(), 1) > 0) {
    }
    ::close(fd);
  }

 private:
  fs::path path_;
  bool mounted_ = false;
};

enum class Writer { glyph, save, scroll, name, rebuild };
enum class Fault { refused, full, vanished };
enum class How { host, linked_full, emulated };

struct Case {
  Writer writer;
  Fault fault;
  How how;
};

std::string case_name(const testing::TestParamInfo<Case>& info) {
  static const char* const writers[] = {"GlyphWriteBack", "GlyphSave", "PageScroll", "NameChange",
                                        "Rebuild"};
  static const char* const faults[] = {"Refused", "DiskFull", "VanishedDirectory"};
  const Case& c = info.param;
  return std::string(writers[static_cast<int>(c.writer)]) + faults[static_cast<int>(c.fault)] +
         (c.how == How::host          ? "OnTheHost"
          : c.how == How::linked_full ? "PastALinkToDevFull"
                                      : "Emulated");
}

// One step of a session: an optional host action, then a key (none: only the action).
struct Step {
  Step(Bytes k, uint8_t s = 0) : key(std::move(k)), shift(s) {}
  Bytes key;
  uint8_t shift;
  std::function<void()> action;
};

// Where two files first differ, for a message.
std::string first_difference(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "first difference at byte " + std::to_string(i);
  return "no difference";
}

// The keys that make each writer write, from the table's first character; the writer's
// last key is the last step.
std::vector<Step> writer_steps(Writer w) {
  switch (w) {
    case Writer::glyph:  // open the editor, flip the dot under the cursor, Close, yes
      return {{"\r"}, {" "}, {"\x1b"}, {"C"}, {"y"}};
    case Writer::save:  // the editor's Save into the next slot of the page, yes
      return {{"\r"}, {" "}, {"\x1b"}, {"S"}, {ext(0x4D)}, {"\r"}, {"y"}};
    case Writer::scroll:  // Ctrl-Q Left
      return {{"\x11"}, {ext(0x4B)}};
    case Writer::name:  // F2, a new first letter, Enter
      return {{ext(0x3C)}, {"Z"}, {"\r"}};
    case Writer::rebuild:  // the code map, toggle 8100h, Shift+Enter
      return {{"\x11"}, {"\x10"}, {" "}, {"\r", pc::kLeftShift}};
  }
  return {};
}

struct Outcome {
  bool ended_by_itself = false;  // false: it asked for a key after the last step
  size_t steps_taken = 0;
  Lines trace;
  std::string out, console;
  uint8_t final_mode = 0;
};

Outcome run(const std::string& font_path, std::vector<Step> steps, pc::PcConfig config) {
  Outcome o;
  pc::Pc machine(config);
  machine.trace.sink = [&](const std::string& line) { o.trace.push_back(line); };
  machine.dos.on_stdout = [&](const std::string& s) { o.out += s; };
  machine.dos.on_console = [&](const std::string& s) { o.console += s; };
  machine.keyboard.on_empty = [&](bool) {
    if (o.steps_taken == steps.size()) throw pc::PowerOff{};
    const Step& s = steps[o.steps_taken++];
    if (s.action) s.action();
    if (!s.key.empty()) machine.keyboard.push(s.key, s.shift);
  };
  try {
    EXPECT_EQ(kdj::run_program(machine, font_path), 0);
    o.ended_by_itself = true;
  } catch (const pc::PowerOff&) {
    machine.dos.close_all();
  }
  o.final_mode = machine.video.get_mode();
  machine.keyboard.on_empty = nullptr;
  machine.trace.sink = nullptr;
  machine.dos.on_stdout = nullptr;
  machine.dos.on_console = nullptr;
  return o;
}

size_t count(const Lines& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

bool any_with_prefix(const Lines& lines, size_t from, const std::string& prefix) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return true;
  return false;
}

// Removes a directory tree when it goes out of scope (after the mounts inside it).
struct RemovedAtExit {
  fs::path path;
  ~RemovedAtExit() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

class WriterFault : public testing::TestWithParam<Case> {};

TEST_P(WriterFault, EndsAsTheErrorTrapSaysAndKeepsTheFont) {
  const Case c = GetParam();
  const fs::path root = temp_dir();
  const RemovedAtExit cleanup{root};
  const std::string font = fault_font();
  const FontxView view(font);
  const auto pages = page_ranges(view);
  ASSERT_EQ(pages[0], (ByteRange{26, 189 * 72}));
  ASSERT_LE(pages[0].offset, kHoleFrom);
  ASSERT_GE(pages[0].offset + pages[0].length, kHoleTo);

  // Where the font lies, and how the program sees it.
  fs::path dir = root / "fonts";  // the directory the program is given
  fs::path kept = dir;            // where the font's bytes are found afterwards
  fs::create_directories(dir);
  std::optional<ReadOnlyMount> read_only;
  std::optional<FullDisk> full;
  pc::PcConfig config;
  config.video.entry_mode = 0x07;  // a text mode other than the usual one, to be given back
  std::vector<Step> steps = writer_steps(c.writer);
  const int code = c.fault == Fault::refused ? 70 : c.fault == Fault::full ? 61 : 0;
  if (c.how == How::emulated) {
    config.dos.fail_writes = code;
    write_sparse(dir / "FONT.FNT", font);
  } else if (c.fault == Fault::refused) {
    write_sparse(dir / "FONT.FNT", font);
    read_only.emplace(dir);
    if (!read_only->ok()) GTEST_SKIP() << "no read-only bind mount on this host";
    dir = read_only->path();
  } else if (c.how == How::linked_full) {
    // The new file's name links to a device that is always full; the link is not written
    // through, and the disk is full for the new file by a file size limit (EFBIG).
    write_sparse(dir / "FONT.FNT", font);
    fs::create_symlink("/dev/full", dir / "FONT.NEW");
  } else if (c.fault == Fault::full) {
    full.emplace(root / "full");
    if (!full->ok()) GTEST_SKIP() << "no tmpfs mount on this host";
    dir = kept = full->path();
    write_sparse(dir / "FONT.FNT", font);
    full->fill();
  } else {
    // The directory is moved away just before the writer's last key.
    write_sparse(dir / "FONT.FNT", font);
    kept = root / "moved";
    steps.back().action = [from = dir, to = kept] { fs::rename(from, to); };
  }
  ASSERT_TRUE(read_file(dir / "FONT.FNT") == font);

  const std::string path = (dir / "FONT.FNT").string();
  const std::string new_path = (dir / "FONT.NEW").string();
  const size_t writer_steps_count = steps.size();
  // Where nothing fails, the table is left and the program ended.
  steps.push_back({"\x1b"});
  steps.push_back({"y"});

  std::optional<FileSizeLimit> size_limit;
  if (c.how == How::linked_full) size_limit.emplace(0);
  const Outcome o = run(path, steps, config);
  size_limit.reset();
  const std::string after = read_file(kept / "FONT.FNT");
  ASSERT_EQ(after.size(), font.size());
  const Lines& t = o.trace;
  ASSERT_TRUE(o.ended_by_itself) << "the program asked for a key after the last one";
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), "exit 0");
  EXPECT_EQ(o.final_mode, 0x07);

  // The page or header the writer writes, computed from the fixture.
  const ByteRange target = c.writer == Writer::name      ? ByteRange{0, 17}
                           : c.writer == Writer::rebuild ? ByteRange{0, 0}
                                                         : pages[0];
  const std::string target_write =
      "write " + path + " " + std::to_string(target.offset) + " " + std::to_string(target.length);
  auto same_outside_target = [&] {
    return after.compare(0, target.offset, font, 0, target.offset) == 0 &&
           after.compare(target.offset + target.length, std::string::npos, font,
                         target.offset + target.length, std::string::npos) == 0;
  };

  if (c.fault == Fault::vanished && c.writer != Writer::rebuild) {
    // The open file outlives its directory's name: the write lands and nothing is reported.
    EXPECT_EQ(o.steps_taken, steps.size());
    EXPECT_EQ(count(t, kBeep), 0u);
    EXPECT_EQ(o.console, "");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(count(t, target_write), 1u);
    EXPECT_TRUE(same_outside_target()) << first_difference(after, font);
    EXPECT_FALSE(after == font) << "the write did not land";
    return;
  }

  // The program ended right after the writer's last key, as the trap says.
  EXPECT_EQ(o.steps_taken, writer_steps_count);
  ASSERT_EQ(count(t, kBeep), 1u);
  const size_t beep = static_cast<size_t>(std::find(t.begin(), t.end(), kBeep) - t.begin());
  ASSERT_LT(beep + 1, t.size());
  EXPECT_EQ(t[beep + 1], "mode-set 07");
  EXPECT_FALSE(any_with_prefix(t, beep, "write ")) << "written after the failure";
  EXPECT_FALSE(any_with_prefix(t, beep, "create "));
  EXPECT_TRUE(std::find(t.begin() + beep, t.end(), "close " + path) != t.end());

  const int expected_code = c.fault == Fault::vanished ? 76 : code;
  switch (expected_code) {
    case 70:
      EXPECT_EQ(o.console, kWriteRefused);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(count(t, "cursor 06 07"), 1u);
      break;
    case 61: {
      const std::string line = " 61" + std::string(kErrorLineTail);
      ASSERT_EQ(o.console.compare(0, line.size(), line), 0) << o.console;
      const std::string contact = o.console.substr(line.size());
      EXPECT_GT(contact.size(), 2u) << "no contact line";
      EXPECT_EQ(contact.find("\r\n"), contact.size() - 2) << contact;
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(count(t, "cursor 06 07"), 1u);
      break;
    }
    case 76:
      // The mode set gave the cursor back; the trap itself leaves it.
      EXPECT_EQ(o.out, "Path not found.\r\n");
      EXPECT_EQ(o.console, "");
      EXPECT_EQ(count(t, "cursor 06 07"), 0u);
      break;
  }

  if (c.writer == Writer::rebuild) {
    // The edited font is only read; the new file is never started on a refused create or a
    // missing directory.
    EXPECT_TRUE(after == font) << first_difference(after, font);
    EXPECT_FALSE(any_with_prefix(t, 0, "write " + path));
    if (expected_code != 61 || c.how == How::emulated) {
      EXPECT_FALSE(any_with_prefix(t, 0, "create "));
      EXPECT_FALSE(fs::exists(kept / "FONT.NEW"));
    } else {
      EXPECT_EQ(t[beep - 1].rfind("write " + new_path + " 0 ", 0), 0u) << t[beep - 1];
    }
    if (c.how == How::linked_full) {
      EXPECT_TRUE(fs::is_symlink(kept / "FONT.NEW"));
      EXPECT_EQ(fs::read_symlink(kept / "FONT.NEW"), "/dev/full");
    }
    if (expected_code == 61) {
      // Nothing is left of the broken new file.
      for (const auto& e : fs::directory_iterator(kept))
        EXPECT_TRUE(e.path().filename() == "FONT.FNT" || e.path().filename() == "FONT.NEW" ||
                    e.path().filename() == "filler")
            << e.path();
    }
    return;
  }
  // The failing write is the writer's one write, at the position the fixture gives.
  EXPECT_EQ(t[beep - 1], target_write);
  EXPECT_EQ(count(t, target_write), 1u);
  if (code == 70) {
    EXPECT_TRUE(after == font) << first_difference(after, font);
  } else {
    EXPECT_TRUE(same_outside_target()) << first_difference(after, font);
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterFault,
                         testing::Values(Case{Writer::glyph, Fault::refused, How::emulated},
                                         Case{Writer::glyph, Fault::full, How::host},
                                         Case{Writer::glyph, Fault::full, How::emulated},
                                         Case{Writer::glyph, Fault::vanished, How::host},
                                         Case{Writer::save, Fault::refused, How::emulated},
                                         Case{Writer::save, Fault::full, How::host},
                                         Case{Writer::scroll, Fault::refused, How::host},
                                         Case{Writer::scroll, Fault::refused, How::emulated},
                                         Case{Writer::scroll, Fault::full, How::host},
                                         Case{Writer::scroll, Fault::full, How::emulated},
                                         Case{Writer::scroll, Fault::vanished, How::host},
                                         Case{Writer::name, Fault::refused, How::emulated},
                                         Case{Writer::name, Fault::full, How::emulated},
                                         Case{Writer::name, Fault::vanished, How::host},
                                         Case{Writer::rebuild, Fault::refused, How::host},
                                         Case{Writer::rebuild, Fault::refused, How::emulated},
                                         Case{Writer::rebuild, Fault::full, How::host},
                                         Case{Writer::rebuild, Fault::full, How::linked_full},
                                         Case{Writer::rebuild, Fault::full, How::emulated},
                                         Case{Writer::rebuild, Fault::vanished, How::host}),
                         case_name);

}  // namespace
}  // namespace kdjtest
