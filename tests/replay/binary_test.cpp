// The kdj-replay executable itself, through the test support library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>

#include "host/exit_status.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs kdj-replay in `dir` with the descriptors `closed` of 0, 1 and 2 closed (the others on
// /dev/null); its exit status, or -1.
int run_with_closed(const std::vector<std::string>& options, const std::string& command_line,
                    const std::filesystem::path& dir, const std::vector<int>& closed) {
  std::vector<std::string> args = {KDJ_REPLAY_BINARY};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"--", command_line});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(125);
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
    for (int fd : closed) close(fd);
    alarm(60);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Started with standard output or error closed, the runner still writes the program's
// messages nowhere but there: never into the font, opened while they are written.
TEST(ReplayBinary, ClosedStandardDescriptorsNeverBecomeTheFont) {
  const std::string font = fontx2_double("FDTEST", 16, 16, {{0x8140, 0x817E}});
  struct Scenario {
    const char* what;
    std::vector<std::string> options;
    std::string script;
  };
  const Scenario scenarios[] = {
      // 書き込みができません. on the console
      {"refused write", {"--fail", "70"}, "key Enter\nkey Space\nkey Esc\nkey C\nkey Enter\n"},
      // Path or File access error. on standard output: FONT.NEW is a folder
      {"rebuild onto a folder", {}, "key ^Q ^P\nkey Space\nkey S-Enter\nkey Esc\nkey y\n"},
  };
  for (const Scenario& s : scenarios) {
    for (const std::vector<int>& closed :
         std::vector<std::vector<int>>{{1}, {2}, {1, 2}, {0, 1, 2}}) {
      SCOPED_TRACE(std::string(s.what) + ", closed " + std::to_string(closed.front()) + ".." +
                   std::to_string(closed.back()));
      const std::filesystem::path dir = temp_dir();
      write_file(dir / "FONT.FNT", font);
      write_file(dir / "script", s.script);
      std::filesystem::create_directory(dir / "FONT.NEW");
      std::vector<std::string> options = s.options;
      options.insert(options.end(), {"--script", (dir / "script").string()});
      EXPECT_EQ(run_with_closed(options, "FONT.FNT", dir, closed), host::kExitRunFailure);
      EXPECT_TRUE(read_file(dir / "FONT.FNT") == font) << "the font was written";
      std::filesystem::remove_all(dir);
    }
  }
}

TEST(ReplayBinary, UnreadableScriptLineExitsTwoWithoutStartingTheProgram) {
  auto r = run_replay("# setup\nkey Esc\nkey Escape\n", "FONT.FNT");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "line 3")) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.trace, "");
}

TEST(ReplayBinary, ProgramEndingByItselfIsTracedWithItsExitCode) {
  // An empty command line makes the program end at once on its usage text: the trace keeps
  // the program's own exit code, the runner's status tells the ending.
  auto r = run_replay("", "");
  EXPECT_EQ(r.exit_code, host::kExitUsageText) << r.err;
  auto lines = r.trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "exit 0"), 1);
}

// After the program's own start-up text, one line in the form of Unix tools: the font's name
// as given and why it did not open.
TEST(ReplayBinary, AFailedStartNamesTheFileAndTheReason) {
  const fs::path dir = temp_dir();
  fs::copy_file(fixture_font("ILGZ32XB.FNT"), dir / "big.fnt");
  fs::copy_file(fs::path(KDJ_SOURCE_DIR) / "tests/screens/banner-select-mode.png",
                dir / "picture.fnt");
  fs::create_directory(dir / "folder.fnt");
  struct Case {
    std::string command_line;
    std::string out;  // the program's own text
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"missing.fnt", "File($fontx) not found.\r\n",
       "kdj-replay: missing.fnt: No such file or directory\n", 6},
      {"nowhere/x.fnt", "File($fontx) not found.\r\n",
       "kdj-replay: nowhere/x.fnt: No such file or directory\n", 6},
      {"picture.fnt", "Cannot read.(Not $FONTX ver2 type fonts).\r\n",
       "kdj-replay: picture.fnt: not a FONTX2 file\n", 6},
      {"folder.fnt", "Path or File access error.\r\n", "kdj-replay: folder.fnt: Is a directory\n",
       6},
      {"big.fnt /vm=74", "Font size over (Only 24 x 24 or smaller).\r\n",
       "kdj-replay: big.fnt: a 32 x 32 font: open it with /BIG\n", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    const ReplayResult r = run_replay("", c.command_line, {}, dir);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exit_code, c.status);
  }
  // With /BIG the font opens; the usage text points to --help.
  const ReplayResult opened = run_replay("", "big.fnt /big", {}, dir);
  EXPECT_EQ(opened.exit_code, 3);  // the script ran out in the character table
  EXPECT_EQ(opened.err, "");
  const ReplayResult usage = run_replay("", "", {}, dir);
  EXPECT_EQ(usage.err, "kdj-replay: give the font to edit: kdj-replay --help tells how\n");
}

// A font its user may not read: the program's own text, then the reason.
TEST(ReplayBinary, AFontThatMayNotBeReadIsPermissionDenied) {
  const fs::path dir = temp_dir();
  fs::copy_file(fixture_font("ILGH16XB.FNT"), dir / "secret.fnt");
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir / "secret.fnt", fs::perms::owner_read | fs::perms::owner_write);
  for (fs::path p = dir.parent_path(); p != p.root_path(); p = p.parent_path()) {
    if (access(p.c_str(), X_OK) == 0 &&
        (fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none)
      GTEST_SKIP() << p << " is closed to other users";
  }
  // The runner's own folder may be closed to the other user (a build below a private folder):
  // a copy beside the font runs the same.
  const fs::path runner = dir / "kdj-replay";
  fs::copy_file(KDJ_REPLAY_BINARY, runner);
  int out_pipe[2];
  ASSERT_EQ(pipe(out_pipe), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // Another user: root would read any file.
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(125);
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0 || chdir(dir.c_str()) != 0) _exit(125);
    dup2(null, 0);
    dup2(out_pipe[1], 1);
    dup2(out_pipe[1], 2);
    close(out_pipe[0]);
    alarm(60);
    execl(runner.c_str(), runner.c_str(), "--", "secret.fnt", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out_pipe[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(out_pipe[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), host::kExitRunFailure) << text;
  EXPECT_EQ(text, "Path or File access error.\r\nkdj-replay: secret.fnt: Permission denied\n");
}

TEST(ReplayBinary, BadOptionsExitTwoWithUsage) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--modes", "74;40"}, {"--fail", "x"}, {"--entry-mode"}}) {
    auto r = run_replay("", "", options);
    EXPECT_EQ(r.exit_code, 2) << options[0];
    EXPECT_TRUE(contains(r.err, "Usage: kdj-replay")) << r.err;
    EXPECT_EQ(r.trace, "") << options[0];
  }
}

TEST(ReplayBinary, HelpPrintsUsage) {
  auto r = run_replay("", "", {"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out, "--script FILE")) << r.out;
}

TEST(ReplayBinary, VersionIsTheProjects) {
  auto r = run_replay("", "", {"--version"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, std::string("kdj-replay ") + KDJ_VERSION + "\n");
  EXPECT_EQ(r.trace, "");
}

// As --shots does, --trace makes its folder.
TEST(ReplayBinary, TraceFolderIsMadeWhenMissing) {
  const std::filesystem::path dir = temp_dir();
  const std::filesystem::path trace = dir / "out" / "deeper" / "trace.txt";
  auto r = run_replay("", "", {"--trace", trace.string(), "--shots", (dir / "out").string()});
  EXPECT_EQ(r.exit_code, host::kExitUsageText) << r.err;
  EXPECT_EQ(read_file(trace), "exit 0\n");
  std::filesystem::remove_all(dir);
}

TEST(ReplayBinary, WorkDirectoryHoldsOnlyWhatTheRunWrote) {
  auto dir = temp_dir();
  write_file(dir / "keep.txt", "x");
  auto r = run_replay("", "", {}, dir);
  EXPECT_EQ(r.dir, dir);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
}

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ReplayBinary, ExhaustedScriptPowersOffTheProgramAndClosesTheFont) {
  auto dir = temp_dir();
  write_file(dir / "ANK16.FNT", fontx2_single("ANK16", 8, 16));
  write_file(dir / "KNJ16.FNT",
             fontx2_double("KNJ16", 16, 16, {{0x8140, 0x84BE}, {0x889F, 0x9FFC}}));
  write_file(dir / "F.FNT", fontx2_double("EDIT", 16, 16, {{0x8140, 0x817E}}));
  ScopedEnv fonts("KDJ_FONTS", (dir / "ANK16.FNT").string() + ":" + (dir / "KNJ16.FNT").string());
  auto r = run_replay("dump shown\n", "F.FNT", {}, dir);
  EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
  auto lines = r.trace_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "power-off");
  EXPECT_EQ(lines.back(), "close F.FNT");
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("exit", 0) == 0; }),
            0);
  auto shown = r.dump("shown");
  ASSERT_EQ(shown.size(), 32768u);
  EXPECT_FALSE(rect_is(shown, 0, 0, 80, 400)) << "the table was drawn before the first read";
}

// Starts kdj-replay in `dir` on the script, with SIGXFSZ as a new process has it, writes
// limited to `file_limit` bytes, standard error into `err`; its process id.
pid_t start_replay(const fs::path& script, const std::string& command_line, const fs::path& dir,
                   const fs::path& err, rlim_t file_limit = RLIM_INFINITY) {
  std::vector<std::string> args = {KDJ_REPLAY_BINARY, "--script", script.string(), "--",
                                   command_line};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    const int error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null < 0 || error < 0 || chdir(dir.c_str()) != 0) _exit(125);
    dup2(null, 0);
    dup2(null, 1);
    dup2(error, 2);
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{file_limit, file_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    alarm(120);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

const char kRebuildScript[] = "key ^Q ^P\nkey Space\nkey S-Enter\n";

// Under a file size limit a rebuild's write fails as on a full disk: the error trap's line,
// the previous FONT.NEW kept, the new file's bytes gone, the program ended by its trap.
TEST(ReplayBinary, AFileSizeLimitIsAFullDisk) {
  const fs::path dir = temp_dir(), outside = temp_dir();
  const std::string font = read_file(fixture_font("ILGZ24XB.FNT"));
  ASSERT_GT(font.size(), 600000u);
  write_file(dir / "FONT.FNT", font);
  write_file(dir / "FONT.NEW", "OLDER");
  write_file(outside / "script", kRebuildScript);
  const pid_t pid = start_replay(outside / "script", "FONT.FNT", dir, outside / "err", 300 * 1024);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), host::kExitRunFailure);
  EXPECT_EQ(read_file(outside / "err").rfind(" 61番のエラー", 0), 0u) << read_file(outside / "err");
  EXPECT_EQ(read_file(dir / "FONT.NEW"), "OLDER");
  EXPECT_TRUE(read_file(dir / "FONT.FNT") == font);
  EXPECT_EQ(names_in(dir), (std::set<std::string>{"FONT.FNT", "FONT.NEW"}));
  fs::remove_all(dir);
  fs::remove_all(outside);
}

// SIGINT, SIGTERM or SIGHUP in the middle of a rebuild: the runner removes the file it was
// writing and ends by the signal; the font and the previous FONT.NEW are as they were. The
// runner is stopped as soon as its new file appears, and signalled while stopped.
TEST(ReplayBinary, ASignalDuringARebuildLeavesNoHalfWrittenFile) {
  const std::string font = read_file(fixture_font("ILGZ24XB.FNT"));
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    bool caught = false;
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      const fs::path dir = temp_dir(), outside = temp_dir();
      write_file(dir / "FONT.FNT", font);
      write_file(dir / "FONT.NEW", "OLDER");
      write_file(outside / "script", kRebuildScript);
      const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
      ASSERT_GE(watch, 0);
      ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
      const pid_t pid = start_replay(outside / "script", "FONT.FNT", dir, outside / "err");
      std::string hidden;
      while (hidden.empty()) {
        pollfd p{watch, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 60000), 1) << "no new file appeared";
        alignas(inotify_event) char events[4096];
        const ssize_t n = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(events + at);
          if (e->len > 0 && std::string(e->name).rfind(".FONT.NEW.", 0) == 0) hidden = e->name;
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      }
      kill(pid, SIGSTOP);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
      struct stat st;
      // Stopped while the new file is still being written: else try again.
      caught = WIFSTOPPED(status) && lstat((dir / hidden).c_str(), &st) == 0;
      if (caught) kill(pid, signal_number);
      if (WIFSTOPPED(status)) {
        kill(pid, SIGCONT);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
      }
      if (caught) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"FONT.FNT", "FONT.NEW"}));
        EXPECT_EQ(read_file(dir / "FONT.NEW"), "OLDER");
        EXPECT_TRUE(read_file(dir / "FONT.FNT") == font);
      }
      close(watch);
      fs::remove_all(dir);
      fs::remove_all(outside);
    }
    EXPECT_TRUE(caught) << "the rebuild always ended before the runner could be stopped";
  }
}

// A line that asks too much (here a text of a megabyte) is an error of the script, by its
// line number, and the program is not started.
TEST(ReplayBinary, ALineThatAsksTooMuchIsAScriptError) {
  const fs::path dir = temp_dir();
  write_file(dir / "F.FNT", fontx2_double("LIMITS", 16, 16, {{0x8140, 0x817E}}));
  auto r =
      run_replay("key Right\ntext " + std::string(1 << 20, 'a') + "\nkey Esc\n", "F.FNT", {}, dir);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "line 2")) << r.err.substr(0, 200);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.trace, "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
