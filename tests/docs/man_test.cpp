// The manual pages: man reads them without a warning, and their options are those the
// programs' --help lists, command by command for kdj-font.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fonttool/harness.h"
#include "host/exit_status.h"
#include "replay/runner.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;
using Names = std::set<std::string>;

fs::path page(const std::string& program) {
  return fs::path(KDJ_BINARY_DIR) / "man" / (program + ".1");
}

std::string binary(const std::string& program) {
  return (fs::path(KDJ_BINARY_DIR) / program).string();
}

std::string read_page(const std::string& program) {
  const std::string text = read_file(page(program));
  EXPECT_FALSE(text.empty()) << page(program) << " is missing";
  return text;
}

// The option names (-x, --name, /VM) of one tag or help line: its words up to the first gap
// of two blanks that begin with a dash or a slash, cut at "=".
Names option_words(const std::string& line) {
  Names names;
  const std::string tag = line.substr(0, line.find("  ", line.find_first_not_of(' ')));
  static const std::regex word(R"(([-/][-A-Za-z]*))");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), word); it != std::sregex_iterator();
       ++it) {
    const std::string w = (*it)[1];
    if (w != "-" && w != "/") names.insert(w);
  }
  return names;
}

// The options a --help text lists: lines that start, after at most six blanks, with one.
Names help_options(const std::string& help) {
  Names names;
  for (const std::string& line : split_lines(help)) {
    const size_t first = line.find_first_not_of(' ');
    if (first == 0 || first > 6 || first == std::string::npos) continue;
    if (line[first] != '-' && line[first] != '/') continue;
    const Names words = option_words(line);
    names.insert(words.begin(), words.end());
  }
  return names;
}

// A page's text without font changes, with \- as a dash.
std::string plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
  return std::regex_replace(line, std::regex(R"(\\-)"), "-");
}

// The lines of a page from the heading `from` (".SH OPTIONS", ".SS check") to the next
// heading of the same or a higher level.
std::vector<std::string> section(const std::string& text, const std::string& from) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : split_lines(text)) {
    const bool heading =
        line.rfind(".SH", 0) == 0 || (from.rfind(".SS", 0) == 0 && line.rfind(".SS", 0) == 0);
    if (heading) {
      inside = plain(line).rfind(from, 0) == 0;
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// The options a part of a page names in its tags: the lines after .TP.
Names page_options(const std::vector<std::string>& lines) {
  Names names;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != ".TP") continue;
    const Names words = option_words(plain(lines[i + 1]));
    names.insert(words.begin(), words.end());
  }
  return names;
}

TEST(ManPages, ManReadsEachWithoutAWarning) {
  for (const char* program : {"kdj", "kdj-replay", "kdj-font"}) {
    SCOPED_TRACE(program);
    ASSERT_TRUE(fs::exists(page(program))) << page(program);
    const Outcome man = kdjtest::program({"man", "--warnings", "-l", page(program).string()});
    EXPECT_EQ(man.status, 0) << man.err;
    EXPECT_EQ(man.err, "");
    EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos);
    EXPECT_NE(man.out.find("KDJ_FONTS"), std::string::npos);
    EXPECT_NE(man.out.find("EXAMPLES"), std::string::npos);
  }
}

TEST(ManPages, OptionsAreThoseOfHelp) {
  for (const char* program : {"kdj", "kdj-replay"}) {
    SCOPED_TRACE(program);
    const Outcome help = kdjtest::program({binary(program), "--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    const Names listed = help_options(help.out);
    EXPECT_TRUE(listed.count("--help") && listed.count("--version")) << help.out;
    EXPECT_EQ(page_options(section(read_page(program), ".SH OPTIONS")), listed);
  }
}

TEST(ManPages, KdjFontHasEveryCommandWithTheOptionsOfItsHelp) {
  const std::string text = read_page("kdj-font");
  const Outcome help = kdj_font_program({"--help"});
  ASSERT_EQ(help.status, 0) << help.err;
  std::vector<std::string> commands;
  bool listing = false;
  for (const std::string& line : split_lines(help.out)) {
    if (line == "Commands:")
      listing = true;
    else if (line.empty())
      listing = false;
    else if (listing)
      commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  ASSERT_FALSE(commands.empty()) << help.out;
  std::vector<std::string> on_page;
  for (const std::string& line : split_lines(text))
    if (line.rfind(".SS ", 0) == 0) on_page.push_back(line.substr(4, line.find(' ', 4) - 4));
  EXPECT_EQ(on_page, commands);

  // --help, which every command takes, is told once, with --version.
  EXPECT_EQ(page_options(section(text, ".SH OPTIONS")), (Names{"-h", "--help", "--version"}));
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const Outcome command_help = kdj_font_program({command, "--help"});
    ASSERT_EQ(command_help.status, 0) << command_help.err;
    Names listed = help_options(command_help.out);
    EXPECT_EQ(listed.erase("-h") + listed.erase("--help"), 2u) << command_help.out;
    EXPECT_EQ(page_options(section(text, ".SS " + command)), listed);
  }
}

// Each documented status, and only those, in kdj-replay's page.
TEST(ManPages, ExitStatusesAreTheRunnersAndTheProgramsEndings) {
  Names statuses;
  for (const int s : {0, replay::kExitUsage, replay::kExitPowerOff, replay::kExitFailure,
                      host::kExitUsageText, host::kExitStartFailure, host::kExitRunFailure})
    statuses.insert(std::to_string(s));
  const std::vector<std::string> lines = section(read_page("kdj-replay"), ".SH EXIT STATUS");
  Names tags;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == ".TP") tags.insert(plain(lines[i + 1]).substr(3));  // ".B 5"
  EXPECT_EQ(tags, statuses);
}

}  // namespace
}  // namespace kdjtest
