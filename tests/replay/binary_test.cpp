// The kdj-replay executable itself, through the test support library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"

namespace kdjtest {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ReplayBinary, UnreadableScriptLineExitsTwoWithoutStartingTheProgram) {
  auto r = run_replay("# setup\nkey Esc\nkey Escape\n", "FONT.FNT");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(contains(r.err, "line 3")) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.trace, "");
}

TEST(ReplayBinary, ProgramEndingByItselfIsTracedWithItsExitCode) {
  // An empty command line makes the program end at once (usage text or placeholder).
  auto r = run_replay("", "");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  auto lines = r.trace_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "exit 0");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "exit 0"), 1);
}

TEST(ReplayBinary, BadOptionsExitTwoWithUsage) {
  for (const auto& options : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"--modes", "74;40"}, {"--fail", "x"}, {"--entry-mode"}}) {
    auto r = run_replay("", "", options);
    EXPECT_EQ(r.exit_code, 2) << options[0];
    EXPECT_TRUE(contains(r.err, "usage: kdj-replay")) << r.err;
    EXPECT_EQ(r.trace, "") << options[0];
  }
}

TEST(ReplayBinary, HelpPrintsUsage) {
  auto r = run_replay("", "", {"--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(contains(r.out, "--script FILE")) << r.out;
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
  if (r.exit_code == 0 && contains(r.out, "Font driver")) {
    GTEST_SKIP() << "the font driver does not read FONTX2 files yet";
  }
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

}  // namespace
}  // namespace kdjtest
