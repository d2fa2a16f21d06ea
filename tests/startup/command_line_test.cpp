// Whole runs through kdj-replay: command lines and font files against standard output, the
// console, the exit code and the trace.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "run/run.h"
#include "startup/startup_rig.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {
namespace {

using Lines = std::vector<std::string>;

const char kUsage[] = "Usage:\r\n\tKDJ (\\diectory\\)filename\r\n\r\n\t\tDCGA ver 0.27a\r\n";
const char kMessage2[] = "Cannot read.(Not $FONTX ver2 type fonts).\r\n";
const char kMessage3[] = "Font size over (Only 24 x 24 or smaller).\r\n";
const char kMessage7[] =
    "Non support display mode.\r\nIf DCGA then,Want to \"/vm=xx(xx=Video mode)\" option.\r\n";
const char kMessage8[] = "File($fontx) not found.\r\n";
const char kMessage10[] = "Path or File access error.\r\n";
const char kBeep[] = "beep L64T142O4C<A";
const char kJapaneseName[] =
    "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88.FNT";  // フォント.FNT

// Esc in the character table, then yes to ending the program.
const char kEndScript[] = "key Esc\nkey y\n";

// The font files every case finds in its directory.
void make_fixtures(const std::filesystem::path& dir) {
  const std::string font = fontx2_single("SAMPLE", 8, 16);
  write_file(dir / "F.FNT", font);
  write_file(dir / "lower.fnt", font);
  write_file(dir / kJapaneseName, font);
  std::filesystem::create_directories(dir / "sub" / "dir");
  write_file(dir / "sub" / "dir" / "F.FNT", font);
  write_file(dir / "EMPTY.FNT", "");
  write_file(dir / "K1000.FNT", std::string(1000, 'k'));
  write_file(dir / "H4096.FNT", headerless(16));
  write_file(dir / "H7680.FNT", headerless(30));
  write_file(dir / "W25.FNT", fontx2_single("WIDE", 25, 16));
  write_file(dir / "RO.FNT", font);
  ::chmod((dir / "RO.FNT").c_str(), 0444);
  ::mkfifo((dir / "FIFO.FNT").c_str(), 0644);
}

// The trace of a run that opens `file`, sets mode 74h and ends from the table.
Lines normal_run(const std::string& file, Lines modes = {"mode-set 74"},
                 const std::string& access = "rw") {
  Lines t = {"open " + file + " " + access};
  t.insert(t.end(), modes.begin(), modes.end());
  t.insert(t.end(), {"cursor 20 00", "mode-set 03", "ime-set 00", "cursor 06 07", "close " + file,
                     "exit 0"});
  return t;
}

Lines with_ime(Lines modes) {
  modes.insert(modes.begin() + 1, {"ime-get 00", "ime-set 04"});
  return modes;
}

// The trace without the file reads and keys, which other tests follow.
Lines events(const ReplayResult& r) {
  Lines e;
  for (const auto& l : r.trace_lines())
    if (l.rfind("read ", 0) != 0 && l.rfind("key ", 0) != 0) e.push_back(l);
  return e;
}

struct RunCase {
  const char* name;
  std::string command_line;
  std::vector<std::string> options;
  std::string out;
  Lines trace;
};

TEST(CommandLine, Runs) {
  const Lines auto74 = with_ime({"mode-set 74"});
  const RunCase cases[] = {
      {"empty", "", {}, kUsage, {"exit 0"}},
      {"blanks only", "    ", {}, kUsage, {"exit 0"}},
      {"question mark", "?", {}, kUsage, {"exit 0"}},
      {"question mark in the option", "F.FNT /VM=?", {}, kUsage, {"exit 0"}},
      {"asterisk", "*.FNT", {}, kUsage, {"exit 0"}},
      {"directory", "sub", {}, kMessage10, {kBeep, "exit 0"}},
      {"missing", "NONE.FNT", {}, kMessage8, {kBeep, "exit 0"}},
      {"name taken as typed", "LOWER.FNT", {}, kMessage8, {kBeep, "exit 0"}},
      // Only files are fonts: the rest is not found, and never waited on.
      {"FIFO", "FIFO.FNT", {}, kMessage8, {kBeep, "exit 0"}},
      {"device", "/dev/zero", {}, kMessage8, {kBeep, "exit 0"}},
      {"empty file",
       "EMPTY.FNT",
       {},
       kMessage2,
       {"open EMPTY.FNT rw", "close EMPTY.FNT", "exit 0"}},
      {"1000 bytes",
       "K1000.FNT",
       {},
       kMessage2,
       {"open K1000.FNT rw", "close K1000.FNT", "exit 0"}},
      {"7680 bytes without header",
       "H7680.FNT",
       {},
       kMessage3,
       {"open H7680.FNT rw", "close H7680.FNT", "exit 0"}},
      {"width 25", "W25.FNT", {}, kMessage3, {"open W25.FNT rw", "close W25.FNT", "exit 0"}},
      {"4096 bytes without header", "H4096.FNT", {}, "", normal_run("H4096.FNT", auto74)},
      {"single-byte FONTX2", "F.FNT", {}, "", normal_run("F.FNT", auto74)},
      {"lower-case name", "lower.fnt", {}, "", normal_run("lower.fnt", auto74)},
      {"Japanese name", kJapaneseName, {}, "", normal_run(kJapaneseName, auto74)},
      {"both kinds of slash", "sub\\dir/F.FNT", {}, "", normal_run("sub\\dir/F.FNT", auto74)},
      {"trailing blanks", "F.FNT   ", {}, "", normal_run("F.FNT", auto74)},
      {"read-only attribute", "RO.FNT", {}, "", normal_run("RO.FNT", auto74, "ro")},
      {"two blanks before the option",
       "F.FNT  /VM=40",
       {},
       "",
       normal_run("F.FNT", with_ime({"mode-set 40"}))},
      {"lower-case option", "F.FNT /vm=40", {}, "", normal_run("F.FNT", with_ime({"mode-set 40"}))},
      {"automatic: no 74h",
       "F.FNT",
       {"--modes", "40,06"},
       "",
       normal_run("F.FNT", with_ime({"mode-set 74 refused", "mode-set 40"}))},
      {"automatic: mode 6 reprogrammed",
       "F.FNT",
       {"--modes", "06"},
       "",
       normal_run("F.FNT", with_ime({"mode-set 74 refused", "mode-set 40 refused", "mode-set 06",
                                     "crtc 17 C0", "crtc 09 03"}))},
      {"/VM=1006",
       "F.FNT /VM=1006",
       {},
       "",
       normal_run("F.FNT", with_ime({"mode-set 06", "crtc 17 C0", "crtc 09 03"}))},
      {"/VM=6", "F.FNT /VM=6", {}, "", normal_run("F.FNT", with_ime({"mode-set 06"}))},
      {"/VM=40 on a BIOS without 40h",
       "F.FNT /VM=40",
       {"--modes", "74,06"},
       kMessage7,
       {"open F.FNT rw", "mode-set 40 refused", "ime-get 00", "ime-set 04", "mode-set 03",
        "ime-set 00", "close F.FNT", "exit 0"}},
      {"no input method",
       "F.FNT",
       {"--no-ime"},
       "",
       {"open F.FNT rw", "mode-set 74", "cursor 20 00", "mode-set 03", "cursor 06 07",
        "close F.FNT", "exit 0"}},
      {"no graphics mode at all",
       "F.FNT",
       {"--modes", "none", "--no-ime"},
       kMessage7,
       {"open F.FNT rw", "mode-set 74 refused", "mode-set 40 refused", "mode-set 06 refused",
        "crtc 17 C0", "crtc 09 03", "mode-set 03", "close F.FNT", "exit 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = temp_dir();
    make_fixtures(dir);
    ReplayResult r = run_replay(kEndScript, c.command_line, c.options, dir);
    // The program's own exit code stays 0 in the trace; the runner's status tells how it
    // ended: 5 the usage text, 6 another message at start-up.
    const int status = c.out.empty() ? 0 : c.out == kUsage ? 5 : 6;
    EXPECT_EQ(r.exit_code, status);
    EXPECT_EQ(r.out, c.out);
    // After a start-up message, one line of the runner's (the font and the reason, or where
    // --help is); none after the display's message, which concerns no file.
    if (c.out.empty() || c.out == kMessage7) {
      EXPECT_EQ(r.err, "");
    } else {
      const std::string font = c.command_line.substr(0, c.command_line.find(' '));
      const std::string start =
          c.out == kUsage ? "kdj-replay: give the font to edit" : "kdj-replay: " + font + ": ";
      EXPECT_EQ(r.err.compare(0, start.size(), start), 0) << r.err;
      EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_EQ(events(r), c.trace);
  }
}

// A FIFO in the font list is passed over with a word on standard error; start-up goes on.
TEST(CommandLine, FifoInTheFontListIsSkippedWithAWarning) {
  auto dir = temp_dir();
  make_fixtures(dir);
  write_file(dir / "ANK16.FNT", fontx2_single("ANK16", 8, 16));
  write_file(dir / "KNJ16.FNT", fontx2_double("KNJ16", 16, 16, {{0x8140, 0x84BE}}));
  const std::string fifo = (dir / "FIFO.FNT").string();
  const char* old = std::getenv("KDJ_FONTS");
  const std::string saved = old ? old : "";
  const std::string list =
      fifo + ":" + (dir / "ANK16.FNT").string() + ":" + (dir / "KNJ16.FNT").string();
  setenv("KDJ_FONTS", list.c_str(), 1);
  ReplayResult r = run_replay(kEndScript, "F.FNT", {}, dir);
  if (old) {
    setenv("KDJ_FONTS", saved.c_str(), 1);
  } else {
    unsetenv("KDJ_FONTS");
  }
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kdj: KDJ_FONTS: " + fifo + " is not a regular file; skipped\n");
  EXPECT_EQ(events(r), normal_run("F.FNT", with_ime({"mode-set 74"})));
}

TEST(CommandLine, TheFontFileIsNeverChangedByStartUpOrExit) {
  auto dir = temp_dir();
  make_fixtures(dir);
  const std::string before = read_file(dir / "F.FNT");
  // Mode 12h fails the check: "Non support display mode.", status 6.
  for (const auto& [line, status] : std::vector<std::pair<std::string, int>>{
           {"F.FNT", 0}, {"F.FNT /VM=40", 0}, {"F.FNT /VM=12", 6}}) {
    ReplayResult r = run_replay(kEndScript, line, {}, dir);
    EXPECT_EQ(r.exit_code, status) << line;
    for (const auto& l : r.trace_lines()) EXPECT_NE(l.rfind("write ", 0), 0u) << line;
  }
  EXPECT_EQ(read_file(dir / "F.FNT"), before);
}

// A page scroll (Ctrl-Q Up) writes the page back; a failing write goes to the trap.
struct WriteFailureCase {
  const char* name;
  std::string fail;
  std::string console;  // prefix
  Lines after_write;
};

TEST(CommandLine, FailedWritesEndInOrder) {
  const std::string refused =
      "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D\xE3\x81"
      "\xBE\xE3\x81\x9B\xE3\x82\x93.\r\n";  // 書き込みができません.
  const std::string error61 =
      " 61\xE7\x95\xAA\xE3\x81\xAE\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\x8C\xE7\x99\xBA\xE7"
      "\x94\x9F\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F.\xE4\xBD\x9C\xE8\x80\x85\xE3\x81"
      "\xAB\xE9\x80\xA3\xE7\xB5\xA1\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84.\r\n";
  const WriteFailureCase cases[] = {
      {"70: write refused",
       "70",
       refused,
       {kBeep, "mode-set 03", "ime-set 00", "close F.FNT", "cursor 06 07", "exit 0"}},
      {"61: disk full",
       "61",
       error61,
       {kBeep, "mode-set 03", "ime-set 00", "cursor 06 07", "close F.FNT", "exit 0"}},
      {"71: disk not ready",
       "71",
       "",
       {kBeep, "mode-set 03", "ime-set 00", "close F.FNT", "exit 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = temp_dir();
    make_fixtures(dir);
    const std::string before = read_file(dir / "F.FNT");
    ReplayResult r = run_replay("key ^Q\nkey Up\n", "F.FNT", {"--fail", c.fail}, dir);
    EXPECT_EQ(r.exit_code, 7);  // a run-time error ended the program
    EXPECT_EQ(r.out, c.fail == "71" ? "Disk not ready.\r\n" : "");
    if (c.console.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      ASSERT_EQ(r.err.compare(0, c.console.size(), c.console), 0) << r.err;
    }
    Lines e = events(r);
    auto write = std::find(e.begin(), e.end(), "write F.FNT 17 2048");
    ASSERT_NE(write, e.end());
    EXPECT_EQ(Lines(write + 1, e.end()), c.after_write);
    EXPECT_EQ(read_file(dir / "F.FNT"), before);
  }
}

TEST(CommandLine, RefusedWriteOnAReadOnlyFileSystem) {
  auto dir = temp_dir();
  make_fixtures(dir);
  ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only mount on this host";
  const std::string before = read_file(dir / "F.FNT");
  const std::string path = (ro.path() / "F.FNT").string();
  ReplayResult r = run_replay("key ^Q\nkey Up\n", path, {}, temp_dir());
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D"
            "\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93.\r\n");
  EXPECT_EQ(events(r), (Lines{"open " + path + " ro", "mode-set 74", "ime-get 00", "ime-set 04",
                              "cursor 20 00", "write " + path + " 17 2048", kBeep, "mode-set 03",
                              "ime-set 00", "close " + path, "cursor 06 07", "exit 0"}));
  EXPECT_EQ(read_file(dir / "F.FNT"), before);
}

}  // namespace
}  // namespace kdjtest

namespace kdjtest {
namespace {

TEST(MainLoop, TheEditorReturnsToTheTableUntilTheUserEnds) {
  auto dir = temp_dir();
  make_fixtures(dir);
  // Pick the first character, quit the editor, end from the table.
  ReplayResult r =
      run_replay("dump table\nkey Enter\nwait\ndump editor\nkey Esc\nkey q\nkey y\ndump again\n" +
                     std::string(kEndScript),
                 "F.FNT", {}, dir);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(events(r), normal_run("F.FNT", with_ime({"mode-set 74"})));
  const auto table = r.dump("table"), editor = r.dump("editor"), again = r.dump("again");
  ASSERT_EQ(table.size(), pc::kVideoMemorySize);
  ASSERT_EQ(editor.size(), pc::kVideoMemorySize);
  EXPECT_NE(editor, table);
  EXPECT_EQ(again, table);
}

TEST(RunProgram, PowerOffPassesThroughAndLeavesNoTrapBehind) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", fontx2_single("SAMPLE", 8, 16));
  pc::Pc machine;
  std::vector<std::string> trace;
  machine.trace.sink = [&](const std::string& l) { trace.push_back(l); };
  machine.keyboard.on_empty = [](bool) { throw pc::PowerOff{}; };
  EXPECT_THROW(kdj::run_program(machine, (dir / "F.FNT").string()), pc::PowerOff);
  EXPECT_FALSE(machine.runtime.error_handler);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "exit 0"), 0);
  machine.trace.sink = nullptr;
}

TEST(RunProgram, EveryEndingReturnsZeroAndTracesExitOnce) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", fontx2_single("SAMPLE", 8, 16));
  for (const std::string& line : std::vector<std::string>{"", "?", (dir / "none").string(),
                                                          (dir / "F.FNT").string() + " /VM=12"}) {
    pc::Pc machine;
    std::vector<std::string> trace;
    machine.trace.sink = [&](const std::string& l) { trace.push_back(l); };
    EXPECT_EQ(kdj::run_program(machine, line), 0) << line;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "exit 0"), 1) << line;
    EXPECT_EQ(trace.back(), "exit 0");
    EXPECT_EQ(machine.dos.open_count(), 0u);
    EXPECT_EQ(machine.video.get_mode(), 0x03);
    EXPECT_FALSE(machine.runtime.error_handler);
    machine.trace.sink = nullptr;
  }
}

}  // namespace
}  // namespace kdjtest

namespace kdjtest {
namespace {

TEST(RunProgram, NoFontDriverClosesTheFileThenPrintsMessage5) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", fontx2_single("SAMPLE", 8, 16));
  pc::PcConfig config;
  config.fonts = (dir / "no-such-font.fnt").string();
  StartupRig rig(config);
  EXPECT_EQ(kdj::run_program(rig.machine, (dir / "F.FNT").string()), 0);
  EXPECT_EQ(rig.out, "Font driver not installed (USE Ank & KANJI 16dot font).\r\n");
  EXPECT_EQ(rig.events(), (Lines{"open " + (dir / "F.FNT").string() + " rw",
                                 "close " + (dir / "F.FNT").string(), "exit 0"}));
}

}  // namespace
}  // namespace kdjtest
