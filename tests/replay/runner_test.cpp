// The runner in-process, driving the stub program: script language, shots, dumps, trace.
#include "replay/runner.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <streambuf>
#include <thread>

#include "replay/script.h"
#include "stub_program.h"
#include "support/fonts.h"
#include "support/keys.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

struct StubRun {
  int status = -1;
  std::string out, err, trace;
  fs::path dir;  // shots and dumps
  std::vector<std::string> trace_lines() const { return split_lines(trace); }
  std::vector<uint8_t> file(const std::string& name) const {
    std::string b = read_file(dir / name);
    return {b.begin(), b.end()};
  }
};

// Runs the stub under a script. `merged`: standard output and the console into one stream.
StubRun run_stub(Stub& stub, const std::string& script, std::vector<std::string> options = {},
                 bool merged = false) {
  StubRun r;
  fs::path work = temp_dir();
  r.dir = work / "shots";
  stub.file_path = (work / "F.TXT").string();
  write_file(work / "script", script);
  std::vector<std::string> args = {"--script", (work / "script").string(),
                                   "--trace",  (work / "trace").string(),
                                   "--shots",  r.dir.string()};
  args.insert(args.end(), options.begin(), options.end());
  std::istringstream in;
  std::ostringstream out, err;
  r.status = replay::replay_main(args, stub.program(), in, out, merged ? out : err);
  r.out = out.str();
  r.err = err.str();
  r.trace = read_file(work / "trace");
  return r;
}

TEST(Runner, KeysReachTheProgramInOrderOnlyWhenItFindsTheBufferEmpty) {
  Stub stub;
  StubRun r = run_stub(stub, "key A Enter F10 ^A ^[ 0x7F\n# shown\ndump d\n\nkey q\nkey n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(stub.keys(),
            (std::vector<pc::Bytes>{"A", "\r", ext(0x44), "\x01", "\x1B", "\x7F", "q"}));
  // The dump and the comment do not put keys into the buffer, so the same read goes on to
  // the next key line: no read finds the buffer empty.
  EXPECT_EQ(stub.reads.size(), 7u);
}

TEST(Runner, TextIsTypedAsTheKeyboardDeliversIt) {
  Stub stub;
  // あ 82A0, ｱ B1
  StubRun r = run_stub(stub, "text \xE3\x81\x82\xEF\xBD\xB1 b\nkey q\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(stub.keys(), (std::vector<pc::Bytes>{"\x82", "\xA0", "\xB1", " ", "b", "q"}));
  for (const auto& read : stub.reads) EXPECT_EQ(read.shift, 0);
}

TEST(Runner, DumpHoldsTheVideoMemoryAtTheTimeOfTheRead) {
  Stub stub;
  StubRun r = run_stub(stub, "key A F10\ndump d\nkey B\ndump e\nkey q\n");
  auto d = r.file("d.bin"), e = r.file("e.bin");
  ASSERT_EQ(d.size(), 32768u);
  ASSERT_EQ(e.size(), 32768u);
  std::vector<uint8_t> expected(32768, 0);
  expected[screen_offset(0, 0)] = 'A';
  expected[screen_offset(0, 1)] = 0x00;
  expected[screen_offset(1, 1)] = 0x44;
  EXPECT_EQ(d, expected);
  expected[screen_offset(0, 2)] = 'B';
  EXPECT_EQ(e, expected);
}

TEST(Runner, ShiftOfAKeyLastsUntilTheBufferIsFoundEmpty) {
  Stub stub;
  run_stub(stub, "key S-A B\nwait\nkey S-C\nwait\nkey q\n");
  ASSERT_EQ(stub.reads.size(), 6u);
  const std::pair<pc::Bytes, std::pair<int, int>> expected[] = {
      {"A", {0, 2}}, {"B", {2, 2}}, {"", {2, 0}}, {"C", {0, 2}}, {"", {2, 0}}, {"q", {0, 0}},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(stub.reads[i].key, expected[i].first) << i;
    EXPECT_EQ(stub.reads[i].shift_before, expected[i].second.first) << i;
    EXPECT_EQ(stub.reads[i].shift, expected[i].second.second) << i;
  }
}

TEST(Runner, HoldAndReleaseLastUntilChanged) {
  Stub stub;
  run_stub(
      stub,
      "hold shift\nkey a\nhold ctrl\nkey b S-c\nrelease shift\nkey d\nrelease ctrl\nkey e q\n");
  std::vector<int> shifts;
  for (const auto& read : stub.reads) shifts.push_back(read.shift);
  EXPECT_EQ(stub.keys(), (std::vector<pc::Bytes>{"a", "b", "c", "d", "e", "q"}));
  EXPECT_EQ(shifts, (std::vector<int>{2, 6, 6, 4, 0, 0}));
}

TEST(Runner, WaitMakesTheNextReadsFindNoKey) {
  Stub stub;
  run_stub(stub, "key a\nwait 2\nkey b\nwait\nkey q\n");
  std::vector<pc::Bytes> keys;
  for (const auto& read : stub.reads) keys.push_back(read.key);
  EXPECT_EQ(keys, (std::vector<pc::Bytes>{"a", "", "", "b", "", "q"}));
}

TEST(Runner, AWaitingReadPassesOverWaitsToTheNextKey) {
  Stub stub;
  StubRun r = run_stub(stub, "key w\nwait 3\nkey b\nkey q\n");
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(stub.reads.size(), 3u);
  EXPECT_TRUE(stub.reads[1].waiting);
  EXPECT_EQ(stub.reads[1].key, "b");
}

TEST(Runner, TicksAdvanceOnlyByScript) {
  Stub stub;
  run_stub(stub, "key a\nticks 5\nkey b\nwait\nticks 13\nkey c\nkey q\n");
  std::vector<uint32_t> ticks;
  for (const auto& read : stub.reads) ticks.push_back(read.ticks);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 5, 5, 18, 18}));
}

TEST(Runner, MouseMotionAddsUpUntilReadAndTheButtonStays) {
  Stub stub;
  run_stub(stub, "mouse 3 -4\nkey a\nmouse down\nkey b\nmouse up\nmouse 1 1\nmouse 2 2\nkey c q\n");
  ASSERT_EQ(stub.reads.size(), 4u);
  EXPECT_EQ(stub.mouse_reset, 0xFFFF);
  const int expected[4][3] = {{3, -4, 0}, {0, 0, 1}, {3, 3, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(stub.reads[i].dx, expected[i][0]) << i;
    EXPECT_EQ(stub.reads[i].dy, expected[i][1]) << i;
    EXPECT_EQ(stub.reads[i].buttons, expected[i][2]) << i;
  }

  Stub none;
  run_stub(none, "mouse 3 4\nmouse down\nkey a q\n", {"--no-mouse"});
  EXPECT_EQ(none.mouse_reset, 0);
  EXPECT_EQ(none.reads[0].dx, 0);
  EXPECT_EQ(none.reads[0].buttons, 0);
}

std::vector<uint8_t> read_png(const fs::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> grey(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return grey;
}

std::vector<uint8_t> pbm(const StubRun& r, const std::string& name) {
  ReplayResult result;
  result.dir = r.dir;
  return result.pbm_pixels(name);
}

TEST(Runner, ShotShowsTheScreenAsTheCurrentModeShowsIt) {
  Stub stub;
  // 'A' (41h: dots 1 and 7) on pixel row 0 in mode 74h; in mode 6 the stub's row 1 (bank 1)
  // is display line 1, shown on pixel rows 2 and 3.
  StubRun r = run_stub(stub, "key A\nshot s74\nkey q\n");
  ASSERT_EQ(r.status, 0);
  Stub cga;
  StubRun r6 = run_stub(cga, "key 6 A\nshot s6\nkey q\n");

  std::vector<uint8_t> expected(640 * 400, 0);
  expected[1] = expected[7] = 1;
  EXPECT_EQ(pbm(r, "s74"), expected);
  std::vector<uint8_t> expected6(640 * 400, 0);
  for (int y : {2, 3}) expected6[y * 640 + 1] = expected6[y * 640 + 7] = 1;
  EXPECT_EQ(pbm(r6, "s6"), expected6);

  std::string header = read_file(r.dir / "s74.pbm").substr(0, 11);
  EXPECT_EQ(header, "P4\n640 400\n");
  int width = 0, height = 0;
  auto grey = read_png(r.dir / "s74.png", width, height);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 400);
  for (size_t i = 0; i < grey.size(); ++i) {
    ASSERT_EQ(grey[i], expected[i] ? 255 : 0) << "pixel " << i;
  }
}

TEST(Runner, ExhaustedScriptPowersOffClosingFiles) {
  Stub stub;
  StubRun r = run_stub(stub, "key f a\nshot before\n");
  EXPECT_EQ(r.status, replay::kExitPowerOff);
  EXPECT_TRUE(fs::exists(r.dir / "before.png"));
  auto lines = r.trace_lines();
  ASSERT_GE(lines.size(), 3u);
  std::string file = stub.file_path;
  EXPECT_EQ(lines[lines.size() - 3], "write " + file + " 0 3");
  EXPECT_EQ(lines[lines.size() - 2], "power-off");
  EXPECT_EQ(lines.back(), "close " + file);
  for (const auto& line : lines) EXPECT_NE(line.rfind("exit", 0), 0u) << line;
  // The file the program was making and had not closed is not put in place.
  EXPECT_FALSE(fs::exists(file));
  for (const auto& e : fs::directory_iterator(fs::path(file).parent_path()))
    EXPECT_NE(e.path().filename().string().rfind(".F.TXT", 0), 0u) << "left: " << e.path();
  EXPECT_EQ(r.out, "");
}

TEST(Runner, EmptyScriptPowersOffAtTheFirstRead) {
  Stub stub;
  StubRun r = run_stub(stub, "# nothing\n\n");
  EXPECT_EQ(r.status, replay::kExitPowerOff);
  EXPECT_TRUE(stub.reads.empty());
}

TEST(Runner, PowerOffStandsEvenWhenTheProgramSwallowsIt) {
  Stub stub;
  StubRun r = run_stub(stub, "key !\n");
  EXPECT_EQ(r.status, replay::kExitPowerOff);
  EXPECT_EQ(r.trace_lines().back(), "power-off");
}

TEST(Runner, ProgramEndingByItselfGivesItsCodeAndLeavesTheRestOfTheScript) {
  Stub stub;
  StubRun r = run_stub(stub, "key x\nshot late\n");
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.trace_lines(), (std::vector<std::string>{"mode-set 74", "exit 7"}));
  EXPECT_FALSE(fs::exists(r.dir / "late.png"));

  Stub own;
  StubRun t = run_stub(own, "key t\n");
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.trace_lines(), (std::vector<std::string>{"mode-set 74", "exit 0"}));
}

TEST(Runner, TraceRecordsModesAndTheSpeaker) {
  Stub stub;
  StubRun r = run_stub(stub, "key 6 b q\n");
  EXPECT_EQ(r.trace_lines(), (std::vector<std::string>{"mode-set 74", "mode-set 06",
                                                       "beep L64T142O4C<A", "exit 0"}));
  Stub refused;
  StubRun s = run_stub(refused, "key 6 q\n", {"--modes", "40"});
  EXPECT_EQ(s.trace_lines(),
            (std::vector<std::string>{"mode-set 74 refused", "mode-set 06 refused", "exit 0"}));
}

TEST(Runner, OutputAndConsoleKeepTheirOrder) {
  Stub stub;
  StubRun r = run_stub(stub, "key o c o q\n", {"--", "cmd"}, true);
  EXPECT_EQ(r.out, "cmdoutconout");
  Stub apart;
  StubRun s = run_stub(apart, "key o c o q\n", {"--", "cmd"});
  EXPECT_EQ(s.out, "cmdoutout");
  EXPECT_EQ(s.err, "con");
}

TEST(Runner, CommandLineReachesTheProgramAsShiftJisWithBlanksKept) {
  const std::pair<std::string, pc::Bytes> cases[] = {
      {"  A.FNT   /VM=74 ", "  A.FNT   /VM=74 "},
      // フォント 漢.FNT
      {"\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88 \xE6\xBC\xA2.FNT",
       "\x83\x74\x83\x48\x83\x93\x83\x67 \x8A\xBF.FNT"},
      {"-x", "-x"},
      {"", ""},
  };
  for (const auto& [utf8, sjis] : cases) {
    Stub stub;
    StubRun r = run_stub(stub, "key q\n", {"--", utf8});
    EXPECT_EQ(stub.command_line, sjis) << utf8;
    EXPECT_EQ(r.out, utf8);
  }
  Stub missing;
  run_stub(missing, "key q\n");
  EXPECT_EQ(missing.command_line, "");
}

TEST(Runner, OptionsSetUpTheMachine) {
  Stub plain;
  run_stub(plain, "key f q\n");
  EXPECT_EQ(plain.entry_mode, 3);
  EXPECT_TRUE(plain.ime_present);
  EXPECT_EQ(plain.ime_mode, 0);
  EXPECT_EQ(plain.create_error, 0);

  Stub stub;
  StubRun r = run_stub(stub, "key f q\n",
                       {"--entry-mode", "6", "--no-ime", "--ime-mode=1f", "--fail", "70"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(stub.entry_mode, 6);
  EXPECT_FALSE(stub.ime_present);
  EXPECT_EQ(stub.ime_mode, 0x1F);
  EXPECT_EQ(stub.create_error, 70);
}

TEST(Runner, FontsComeFromKdjFonts) {
  fs::path dir = temp_dir();
  auto glyph = [](uint16_t code) { return std::string(16, static_cast<char>(code)); };
  write_file(dir / "F8X16.FNT", fontx2_single("TEST8X16", 8, 16, glyph));
  std::string saved = std::getenv("KDJ_FONTS") ? std::getenv("KDJ_FONTS") : "";
  bool had = std::getenv("KDJ_FONTS") != nullptr;
  setenv("KDJ_FONTS", (dir / "F8X16.FNT").c_str(), 1);
  Stub stub;
  stub.read_font = true;
  StubRun r = run_stub(stub, "key q\n");
  if (had) {
    setenv("KDJ_FONTS", saved.c_str(), 1);
  } else {
    unsetenv("KDJ_FONTS");
  }
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(stub.font_glyph, std::string(16, 'A'));
}

TEST(Runner, AnUnreadableScriptLineStopsBeforeTheProgramStarts) {
  Stub stub;
  stub.entry_mode = 0x55;
  StubRun r = run_stub(stub, "key A\n\n# x\nkey Nope\nkey q\n");
  EXPECT_EQ(r.status, replay::kExitUsage);
  EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
  EXPECT_EQ(stub.entry_mode, 0x55);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.trace, "");
}

// A shot's or dump's name is a plain name inside the shots folder: one that would reach
// outside it is an error of the script, and nothing is written.
TEST(Runner, ShotNamesStayInsideTheShotsFolder) {
  for (const std::string line : {"shot ../outside", "shot /tmp/kdj-outside", "dump ../outside",
                                 "shot a/b", "dump ..", "shot x..png"}) {
    SCOPED_TRACE(line);
    Stub stub;
    StubRun r = run_stub(stub, "key A\n" + line + "\nkey q\n");
    EXPECT_EQ(r.status, replay::kExitUsage);
    EXPECT_NE(r.err.find("script line 2: "), std::string::npos) << r.err;
    EXPECT_TRUE(stub.reads.empty()) << "the program started";
    EXPECT_FALSE(fs::exists(r.dir.parent_path() / "outside.png"));
    EXPECT_FALSE(fs::exists(r.dir.parent_path() / "outside.bin"));
    EXPECT_FALSE(fs::exists("/tmp/kdj-outside.png"));
  }
}

// A link at a shot's or dump's name is replaced by the new file, never written through; a
// FIFO there (or anything else that is no regular file) is refused at once, not opened.
TEST(Runner, ShotsReplaceLinksAndRefuseFifos) {
  const fs::path work = temp_dir();
  const fs::path shots = work / "shots";
  fs::create_directories(shots);
  write_file(work / "victim.png", "VICTIM");
  write_file(work / "victim.bin", "VICTIM");
  fs::create_symlink(work / "victim.png", shots / "s.png");
  fs::create_symlink("../victim.bin", shots / "d.bin");
  const fs::path script = work / "script";
  write_file(script, "shot s\ndump d\nkey q\n");
  Stub stub;
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(replay::replay_main({"--script", script.string(), "--shots", shots.string()},
                                stub.program(), in, out, err),
            0)
      << err.str();
  EXPECT_EQ(read_file(work / "victim.png"), "VICTIM");
  EXPECT_EQ(read_file(work / "victim.bin"), "VICTIM");
  for (const char* name : {"s.png", "s.pbm", "d.bin"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shots / name))) << name;
  EXPECT_EQ(read_file(shots / "s.png").substr(1, 3), "PNG");
  EXPECT_EQ(fs::file_size(shots / "d.bin"), 32768u);

  ASSERT_EQ(mkfifo((shots / "f.png").c_str(), 0644), 0);
  write_file(script, "shot f\nkey q\n");
  Stub second;
  std::ostringstream err2;
  EXPECT_EQ(replay::replay_main({"--script", script.string(), "--shots", shots.string()},
                                second.program(), in, out, err2),
            replay::kExitFailure);
  EXPECT_NE(err2.str().find("cannot write shot f"), std::string::npos) << err2.str();
  EXPECT_EQ(fs::symlink_status(shots / "f.png").type(), fs::file_type::fifo);
  for (const auto& e : fs::directory_iterator(shots))
    EXPECT_NE(e.path().filename().string()[0], '.') << "left: " << e.path();
  fs::remove_all(work);
}

// Bytes without end: a stream that never runs out.
class Endless : public std::streambuf {
 public:
  explicit Endless(std::string unit) : unit_(std::move(unit)) {}

 protected:
  int_type underflow() override {
    setg(unit_.data(), unit_.data(), unit_.data() + unit_.size());
    return traits_type::to_int_type(unit_[0]);
  }

 private:
  std::string unit_;
};

// A script is read a line at a time: an endless line stops at its first bytes past the
// longest, an endless script at its size limit; either is an error of the script naming its
// line, and the program never starts.
TEST(Runner, AnEndlessScriptStopsAtItsLimits) {
  struct Case {
    const char* name;
    std::string unit;
    std::string message;
  };
  const size_t lines_at_limit = replay::kMaxScriptBytes / 10 + 1;  // "# comment\n"
  const Case cases[] = {
      {"zero bytes", std::string(1, '\0'), "script line 1: longer than 4096 bytes"},
      {"one endless line", "k", "script line 1: longer than 4096 bytes"},
      {"endless comments", "# comment\n",
       "script line " + std::to_string(lines_at_limit) + ": the script is longer than " +
           std::to_string(replay::kMaxScriptBytes) + " bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Endless bytes(c.unit);
    std::istream in(&bytes);
    std::ostringstream out, err;
    Stub stub;
    const fs::path work = temp_dir();
    EXPECT_EQ(
        replay::replay_main({"--shots", (work / "shots").string()}, stub.program(), in, out, err),
        replay::kExitUsage);
    EXPECT_EQ(err.str(), "kdj-replay: " + c.message + "\n");
    EXPECT_TRUE(stub.reads.empty());
    fs::remove_all(work);
  }
}

// The script is a readable regular file or a FIFO: a folder is an error of the script.
TEST(Runner, AScriptIsAFileOrAFifo) {
  const fs::path work = temp_dir();
  std::istringstream in;
  {
    Stub stub;
    std::ostringstream out, err;
    EXPECT_EQ(replay::replay_main({"--script", work.string()}, stub.program(), in, out, err),
              replay::kExitUsage);
    EXPECT_EQ(err.str(), "kdj-replay: cannot read the script " + work.string() +
                             ": not a regular file or FIFO\n");
    EXPECT_TRUE(stub.reads.empty());
  }
  {
    const fs::path fifo = work / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer([&] { write_file(fifo, "key A\nkey q\n"); });
    Stub stub;
    std::ostringstream out, err;
    EXPECT_EQ(replay::replay_main({"--script", fifo.string(), "--shots", (work / "s").string()},
                                  stub.program(), in, out, err),
              0)
        << err.str();
    writer.join();
    EXPECT_EQ(stub.keys(), (std::vector<pc::Bytes>{"A", "q"}));
  }
  fs::remove_all(work);
}

TEST(RunnerOptions, ParsedAsWritten) {
  replay::Options o;
  std::string error;
  ASSERT_TRUE(replay::parse_options(
      {"--modes", "74,6", "--shots", "out", "--script=s.txt", "--trace", "t", "A B"}, o, error))
      << error;
  EXPECT_EQ(o.config.video.graphics_modes, (std::vector<uint8_t>{0x74, 0x06}));
  EXPECT_EQ(o.shots, "out");
  EXPECT_EQ(o.script, fs::path("s.txt"));
  EXPECT_EQ(o.trace, fs::path("t"));
  EXPECT_EQ(o.command_line, "A B");

  replay::Options n;
  ASSERT_TRUE(replay::parse_options({"--modes", "none"}, n, error));
  EXPECT_TRUE(n.config.video.graphics_modes.empty());
  replay::Options d;
  ASSERT_TRUE(replay::parse_options({}, d, error));
  EXPECT_EQ(d.config.video.graphics_modes, (std::vector<uint8_t>{0x74, 0x40, 0x06}));
  EXPECT_EQ(d.config.video.entry_mode, 3);
  EXPECT_EQ(d.config.dos.fail_writes, 0);

  const std::vector<std::string> bad[] = {
      {"--modes", "74,,6"}, {"--modes", "1FF"}, {"--modes", ""},  {"--entry-mode", "x"},
      {"--fail", "0"},      {"--fail", "abc"},  {"--ime-mode"},   {"--bogus"},
      {"a", "b"},           {"--no-mouse=1"},   {"--", "a", "b"},
  };
  for (const auto& args : bad) {
    replay::Options b;
    EXPECT_FALSE(replay::parse_options(args, b, error)) << args[0];
  }
}

}  // namespace
}  // namespace kdjtest
