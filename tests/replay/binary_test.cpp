// The kdj-replay executable itself, through the test support library.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/replay.h"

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

}  // namespace
}  // namespace kdjtest
