// The examples of the README and docs/replay.md, taken from the documents themselves, run as
// written from a clone's folder: in a fresh folder that has the clone's build/ and tests/.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "fonttool/harness.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;

struct Block {
  int line = 0;                    // of its first line in the document
  std::vector<std::string> lines;  // without the four blanks of indentation
};

// The document's indented code blocks.
std::vector<Block> code_blocks(const std::string& text) {
  std::vector<Block> blocks;
  bool inside = false;
  int number = 0;
  for (const std::string& line : split_lines(text)) {
    ++number;
    if (line.rfind("    ", 0) != 0) {
      inside = false;
      continue;
    }
    if (!inside) blocks.push_back({number, {}});
    inside = true;
    blocks.back().lines.push_back(line.substr(4));
  }
  return blocks;
}

bool mentions(const Block& b, const std::string& program) {
  for (const std::string& l : b.lines)
    if (l.find(program) != std::string::npos) return true;
  return false;
}

std::string joined(const std::vector<std::string>& lines, size_t from = 0) {
  std::string text;
  for (size_t i = from; i < lines.size(); ++i) text += lines[i] + "\n";
  return text;
}

// A fresh folder as a clone's, with the build and the test fixtures.
fs::path clone_like() {
  const fs::path dir = temp_dir();
  fs::create_directory_symlink(KDJ_BINARY_DIR, dir / "build");
  fs::create_directory_symlink(fs::path(KDJ_SOURCE_DIR) / "tests", dir / "tests");
  return dir;
}

Outcome shell(const std::string& script, const fs::path& dir) {
  // As a user runs them: the installed fonts, not a test's font list.
  return program({"env", "-u", "KDJ_FONTS", "sh", "-e", "-c", script}, dir);
}

// Every block that runs `program`, in order in one folder: a block that starts with "$ "
// shows a command and its output exactly; every other block runs without failing, and
// each file it names after -o is written. Returns the folder.
fs::path run_examples(const std::string& document, const std::string& program) {
  const std::string text = read_file(fs::path(KDJ_SOURCE_DIR) / document);
  EXPECT_FALSE(text.empty()) << document << " is missing";
  const fs::path dir = clone_like();
  int ran = 0;
  for (const Block& b : code_blocks(text)) {
    if (!mentions(b, program)) continue;
    SCOPED_TRACE(document + ":" + std::to_string(b.line));
    ++ran;
    if (b.lines.front().rfind("$ ", 0) == 0) {
      const Outcome shown = shell(b.lines.front().substr(2), dir);
      EXPECT_EQ(shown.out, joined(b.lines, 1)) << shown.err;
      continue;
    }
    const std::string script = joined(b.lines);
    const Outcome r = shell(script, dir);
    EXPECT_EQ(r.status, 0) << script << r.err;
    static const std::regex output(R"(-o (\S+))");
    for (auto it = std::sregex_iterator(script.begin(), script.end(), output);
         it != std::sregex_iterator(); ++it) {
      if ((*it)[1].str().front() == '-') continue;  // -o -: standard output
      const fs::path made = dir / (*it)[1].str();
      EXPECT_TRUE(fs::is_regular_file(made) && fs::file_size(made) > 0) << made << " not written";
    }
  }
  EXPECT_GT(ran, 0) << "no example of " << program << " in " << document;
  return dir;
}

TEST(DocumentExamples, ReadmeKdjFontExamplesRunAsWritten) {
  const fs::path dir = run_examples("README.md", "build/kdj-font");
  if (!HasFailure()) fs::remove_all(dir);
}

TEST(DocumentExamples, ReplayGuideExampleRunsAsWritten) {
  const fs::path dir = run_examples("docs/replay.md", "build/kdj-replay");
  // It leaves what the guide says it does.
  for (const char* file : {"table.png", "table.pbm", "table.bin", "trace.txt"})
    EXPECT_TRUE(fs::is_regular_file(dir / "out" / file)) << file;
  const std::vector<std::string> trace = split_lines(read_file(dir / "out" / "trace.txt"));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "exit 0");
  EXPECT_EQ(read_file(dir / "MYFONT.FNT"), read_file(sample_font()));
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
