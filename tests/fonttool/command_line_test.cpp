// kdj-font's command line and files as Unix tools have them: bundled options, help by
// command, usage on a wrong option, counts in number; outputs that replace only files,
// streams into devices and FIFOs, modes and owners kept, no temporary file left by a signal,
// and inputs too large for the memory there is refused with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "fonttool/args.h"
#include "fonttool/files.h"
#include "fonttool/harness.h"
#include "support/memory_limit.h"

namespace kdjtest {
namespace {

// The header and table of a double-byte font, without its glyphs.
std::string table_only(int width, int height, const CodeBlocks& blocks) {
  std::string t = "FONTX2TABLE   ";
  t += static_cast<char>(width);
  t += static_cast<char>(height);
  t += '\1';
  t += static_cast<char>(blocks.size());
  for (auto [first, last] : blocks)
    for (uint16_t v : {first, last}) {
      t += static_cast<char>(v & 0xFF);
      t += static_cast<char>(v >> 8);
    }
  return t;
}

// A faulty file repair mends: two blocks out of order.
std::string unordered_font() {
  return fontx2_table(16, 16, {{0x8240, 0x8240}, {0x8140, 0x8140}}, 2);
}

TEST(CommandLine, ShortOptionsBundle) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, unordered_font());
  write_file(out, "old");
  // -fo OUT, -qfoOUT: flags first, the last letter taking the value.
  Outcome r = kdj_font({"repair", in, "-fo", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FontxView(read_file(out)).blocks, (CodeBlocks{{0x8140, 0x8140}, {0x8240, 0x8240}}));
  r = kdj_font({"repair", in, "-qfo" + out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = kdj_font({"repair", in, "-fz", out});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.err.starts_with("kdj-font: repair: unknown option -z\nUsage: kdj-font repair "))
      << r.err;
  EXPECT_NE(r.err.find("Try 'kdj-font repair --help' for more information.\n"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, HelpForACommand) {
  for (const char* command : {"check", "info", "repair", "export", "new", "convert"}) {
    Outcome help = kdj_font({"help", command});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_EQ(help.out, kdj_font({command, "--help"}).out) << command;
    EXPECT_TRUE(help.out.starts_with(std::string("Usage: kdj-font ") + command)) << help.out;
  }
  EXPECT_EQ(kdj_font({"help"}).out, kdj_font({"--help"}).out);
  Outcome r = kdj_font({"help", "frobnicate"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: help: unknown command 'frobnicate'; kdj-font --help lists them\n");
  // help answers for itself.
  for (const char* word : {"help", "--help", "-h"}) {
    r = kdj_font({"help", word});
    EXPECT_EQ(r.status, 0) << word << r.err;
    EXPECT_TRUE(r.out.starts_with("Usage: kdj-font help [COMMAND]\n")) << word << r.out;
  }
  r = kdj_font({"help", "check", "repair"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: help: takes one COMMAND; kdj-font --help lists them\n");
}

// Every usage a command prints on a wrong command line has the one form of the others:
// the fault, then "Usage: kdj-font ..." and where the command's help is.
TEST(CommandLine, UsageErrorsHaveOneForm) {
  const struct {
    std::vector<std::string> args;
    std::string first_line;
  } cases[] = {
      {{"repair", "in.fnt"}, "kdj-font: repair: needs one FILE and -o OUT"},
      {{"export", "a.fnt", "b.fnt", "-o", "x.h"}, "kdj-font: export: needs one FILE and -o OUT"},
      {{"new", "--size", "16x16", "--codes", "ascii"},
       "kdj-font: new: needs --size and -o OUT, and no FILE"},
      {{"convert", "a.bdf"}, "kdj-font: convert: needs -o OUT"},
      {{"render", "a.fnt"}, "kdj-font: render: needs FONT, TEXT or --text FILE, and -o OUT.png"},
      {{"diff", "a.fnt"}, "kdj-font: diff: needs two fonts, A and B"},
      {{"check"}, "kdj-font: check: no file given"},
      {{"info", "--bogus"}, "kdj-font: info: unknown option --bogus"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const Outcome r = kdj_font(c.args);
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 3u) << r.err;
    EXPECT_EQ(lines[0], c.first_line);
    EXPECT_TRUE(lines[1].starts_with("Usage: kdj-font " + c.args[0] + " ")) << lines[1];
    EXPECT_EQ(lines[2], "Try 'kdj-font " + c.args[0] + " --help' for more information.");
    EXPECT_EQ(r.err.find("usage:"), std::string::npos) << r.err;
  }
}

// check and info take -q as the other commands do: no report, only the errors and warnings,
// each a line on standard error; notes and sound files say nothing; the status is the same.
TEST(CommandLine, CheckAndInfoQuiet) {
  const std::filesystem::path dir = temp_dir();
  const std::string sound = (dir / "sound.fnt").string(), faulty = (dir / "faulty.fnt").string();
  write_file(sound, fontx2_single("SOUND", 8, 16));
  write_file(faulty, unordered_font());
  for (const char* command : {"check", "info"}) {
    SCOPED_TRACE(command);
    const Outcome full = kdj_font({command, faulty});
    for (const char* quiet : {"-q", "--quiet"}) {
      Outcome r = kdj_font({command, quiet, sound});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "");
      r = kdj_font({command, quiet, sound, faulty});
      EXPECT_EQ(r.status, full.status);
      EXPECT_NE(r.status, 0);
      EXPECT_EQ(r.out, "");
      const std::vector<std::string> lines = split_lines(r.err);
      ASSERT_FALSE(lines.empty());
      for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("kdj-font: " + faulty + ": error: ") ||
                    line.starts_with("kdj-font: " + faulty + ": warning: "))
            << line;
        // Each is a fault of the full report.
        const std::string fault = line.substr(("kdj-font: " + faulty + ": ").size());
        EXPECT_NE(kdj_font({"check", faulty}).out.find("  " + fault + "\n"), std::string::npos)
            << fault;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, EmptyOutputNameAndStandardOutputForReports) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string();
  write_file(in, unordered_font());
  Outcome r = kdj_font({"repair", in, "-o", ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: repair: -o is empty; name the file to write\n");
  r = kdj_font({"export", in, "--output="});
  EXPECT_EQ(r.err, "kdj-font: export: -o is empty; name the file to write\n");
  r = kdj_font({"repair", in, "-o", "-"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kdj-font: repair: standard output holds the report; name the file to write\n");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"in.fnt"});
  std::filesystem::remove_all(dir);
}

// One glyph, one block: the counts agree with their nouns.
TEST(CommandLine, CountsAgreeInNumber) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "one.fnt").string(), out = (dir / "out.fnt").string();
  write_file(in, fontx2_table(16, 16, {{0x8140, 0x8140}, {0x8140, 0x8140}}, 2));
  Outcome r = kdj_font({"repair", in, "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(in + ": dropped 1 glyph of codes an earlier block holds"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(in + ": wrote " + out + " (1 glyph in 1 block)\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(kdj_font({"info", out}).out,
            out +
                ": \"TABLE\" (padded with blanks), 16x16, double-byte, Shift-JIS, 1 block, 1 "
                "glyph: sound\n");
  r = kdj_font({"new", "--size", "16x16", "--codes", "8140-8140", "--font",
                fixture_font("ILGZ16XB.FNT").string(), "-o", (dir / "new.fnt").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(
      r.out.starts_with((dir / "new.fnt").string() + ": 16x16 Shift-JIS, 1 glyph in 1 block\n"))
      << r.out;
  std::filesystem::remove_all(dir);
}

// Warnings about the fonts of KDJ_FONTS name kdj-font, the program that gives them.
TEST(CommandLine, WarningsAboutListedFontsNameKdjFont) {
  const std::filesystem::path dir = temp_dir();
  const std::string fifo = (dir / "FIFO.FNT").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ::setenv("KDJ_FONTS", (fifo + ":" + fixture_font("ILGZ16XB.FNT").string()).c_str(), 1);
  Outcome r = kdj_font_program(
      {"new", "--size", "16x16", "--codes", "8140-817E", "-o", (dir / "N.FNT").string()});
  ::unsetenv("KDJ_FONTS");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("kdj-font: KDJ_FONTS: " + fifo + " is not a regular file; skipped\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("kdj: "), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

// The options' and the files' failures have their kinds, for callers that tell them apart.
TEST(CommandLine, FailuresHaveTheirKind) {
  using fonttool::ArgsError, fonttool::FileError;
  const std::vector<fonttool::OptionSpec> specs = {{"force", 'f', nullptr, ""},
                                                   {"output", 'o', "OUT", ""}};
  const std::pair<std::vector<std::string>, ArgsError> args[] = {
      {{"--frob"}, ArgsError::unknown_option},
      {{"-x"}, ArgsError::unknown_option},
      {{"--force=yes"}, ArgsError::takes_no_value},
      {{"-o"}, ArgsError::needs_value},
  };
  for (const auto& [words, kind] : args)
    EXPECT_TRUE(fonttool::parse_args(words, specs).failed(kind)) << words[0];
  result::Result<fonttool::Args, ArgsError> parsed = fonttool::parse_args({"-fo", "X", "a"}, specs);
  ASSERT_TRUE(parsed) << parsed.message();
  EXPECT_EQ(parsed->get("output"), "X");
  EXPECT_EQ(parsed->files, std::vector<std::string>{"a"});

  const std::filesystem::path dir = temp_dir();
  const std::string file = (dir / "F").string(), missing = (dir / "none" / "F").string();
  write_file(file, "x");
  EXPECT_TRUE(fonttool::open_input(dir.string()).failed(FileError::is_directory));
  EXPECT_TRUE(fonttool::open_input(missing).failed(FileError::system));
  EXPECT_EQ(fonttool::open_input(missing).message(), "No such file or directory");
  EXPECT_TRUE(fonttool::write_output(file, "y", false).failed(FileError::exists));
  EXPECT_TRUE(fonttool::write_output(dir.string(), "y", true).failed(FileError::is_directory));
  EXPECT_TRUE(fonttool::write_output(missing, "y", false).failed(FileError::no_temporary));
  EXPECT_TRUE(fonttool::write_output(file, "y", true));
  EXPECT_EQ(read_file(file), "y");
  std::filesystem::remove_all(dir);
}

// --force replaces a regular file or a link, keeping the file's mode; a FIFO or a device is
// written into as it is; a directory is refused.
TEST(Outputs, ReplaceOnlyFilesAndStreamIntoTheRest) {
  const std::filesystem::path dir = temp_dir();
  const std::string in = (dir / "in.fnt").string();
  write_file(in, unordered_font());
  const std::string repaired = [&] {
    kdj_font({"repair", in, "-o", (dir / "ok.fnt").string()});
    return read_file(dir / "ok.fnt");
  }();
  // A file of mode 0600 stays 0600 (and the owner's where the system lets it be given away).
  const std::string kept = (dir / "kept.fnt").string();
  write_file(kept, "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(kept.c_str(), 4321, 4321), 0);
  }
  Outcome r = kdj_font({"repair", in, "-o", kept, "--force"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, root ? 4321u : ::geteuid());
  EXPECT_EQ(read_file(kept), repaired);
  // A link is replaced by the file; what it pointed to is left alone.
  const std::string target = (dir / "target").string(), link = (dir / "link.fnt").string();
  write_file(target, "target");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(kdj_font({"repair", in, "-o", link, "--force"}).status, 0);
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_file(target), "target");
  // A FIFO is written into, with or without --force, and stays a FIFO.
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (bool force : {false, true}) {
    std::string got;
    std::thread reader([&] { got = read_file(fifo); });
    std::vector<std::string> args = {"repair", in, "-o", fifo};
    if (force) args.push_back("--force");
    r = kdj_font(args);
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got, repaired);
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  // A link to a FIFO is written through, as /dev/stderr would be, and stays a link.
  const std::string to_fifo = (dir / "to-fifo").string();
  ASSERT_EQ(::symlink(fifo.c_str(), to_fifo.c_str()), 0);
  {
    std::string got;
    std::thread reader([&] { got = read_file(fifo); });
    r = kdj_font({"repair", in, "-o", to_fifo, "--force"});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got, repaired);
    ASSERT_EQ(::lstat(to_fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
  // /dev/null takes what it is given and stays a device.
  r = kdj_font({"repair", in, "-o", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  // A directory is refused, --force or not.
  const std::string folder = (dir / "folder").string();
  std::filesystem::create_directory(folder);
  for (bool force : {false, true}) {
    std::vector<std::string> args = {"repair", in, "-o", folder};
    if (force) args.push_back("--force");
    r = kdj_font(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kdj-font: " + folder + ": is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
  // No temporary file is left anywhere.
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"fifo", "folder", "in.fnt", "kept.fnt",
                                                     "link.fnt", "ok.fnt", "target", "to-fifo"}));
  std::filesystem::remove_all(dir);
}

// A signal during a large write removes the temporary file; the program ends as the signal
// ends it (the shell's status 128 + the signal).
TEST(Outputs, SignalsRemoveTheTemporaryFile) {
  const std::filesystem::path dir = temp_dir();
  // A sound 32 MiB font (two blocks of 32768 glyphs of 64 x 64 dots, blank), sparse: its C
  // array is about 190 MB, a write long enough to be cut short.
  const std::string font = (dir / "big.fnt").string();
  write_file(font, table_only(64, 64, {{0x0000, 0x7FFF}, {0x8000, 0xFFFF}}));
  ASSERT_EQ(::truncate(font.c_str(), 26 + off_t{65536} * 512), 0);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string out = (dir / "out.h").string();
    const std::string binary = KDJ_BINARY_DIR "/kdj-font";
    pid_t pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(binary.c_str(), binary.c_str(), "export", font.c_str(), "-o", out.c_str(), nullptr);
      ::_exit(127);
    }
    // Once the temporary file is there the program is writing: then the signal.
    bool writing = false;
    for (int i = 0; i < 20000 && !writing; ++i) {
      for (const std::string& name : names_in(dir))
        writing = writing || name.starts_with(".out.h.");
      if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(writing) << signal;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"big.fnt"}) << signal;
  }
  std::filesystem::remove_all(dir);
}

// Inputs too large for the memory there is: each is refused with a message and exit 2, or
// made in little memory; none ends the program with an uncaught allocation failure.
TEST(Inputs, HugeFilesFailWithAMessageNotAnAbort) {
  const std::filesystem::path dir = temp_dir();
  auto sparse = [&](const std::string& name, const std::string& head, off_t size) {
    const std::string path = (dir / name).string();
    write_file(path, head);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  };
  const off_t gib = off_t{1} << 30;
  // A sound 8.5 GB file: 255 blocks of every code, 64 x 64 dots.
  const std::string fontx =
      sparse("huge.fnt", table_only(64, 64, CodeBlocks(255, {0x0000, 0xFFFF})),
             18 + 4 * 255 + off_t{255} * 65536 * 512);
  const std::string bdf = sparse("huge.bdf", "STARTFONT 2.1\nFONT x\n", 40 * gib);
  const std::string png = sparse("huge.png", std::string("\x89PNG\r\n\x1a\n", 8), 40 * gib);
  const std::string raw = sparse("huge.raw", "", 40 * gib);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"export", fontx, "-o", (dir / "h.h").string()},
       2,
       "is 8556381198 bytes; C arrays are made of files up to 64 MiB"},
      {{"export", fontx, "-o", (dir / "h.bdf").string()}, 0, ""},
      {{"export", fontx, "-o", (dir / "h.png").string()}, 2, "the sheet would be too large"},
      {{"convert", bdf, "-o", (dir / "b.fnt").string()}, 2, "a line longer than 64 KiB"},
      {{"convert", png, "-o", (dir / "p.fnt").string()}, 2, "not a PNG image"},
      {{"convert", "--raw", "16x16", raw, "-o", (dir / "r.fnt").string()},
       2,
       "42949672960 bytes is neither 256 nor 8836 glyphs of 16x16"},
      {{"check", fontx}, 1, ""},
  };
  for (const Case& c : cases) {
    Outcome r = kdj_font_program(c.args, [] { limit_address_space(rlim_t{1} << 30); });
    EXPECT_EQ(r.status, c.status) << c.args[1] << " " << c.args.back() << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  std::filesystem::remove_all(dir);
}

// A PNG whose text chunk claims 1.6 GB is refused before anything is allocated for it.
TEST(Inputs, APngChunkIsMeasuredAgainstTheFile) {
  const std::filesystem::path dir = temp_dir();
  const std::string sheet = (dir / "s.png").string();
  ASSERT_EQ(kdj_font({"export", fixture_font("font6x8.fnt").string(), "-o", sheet}).status, 0);
  std::string png = read_file(sheet);
  // The chunk after IHDR (33 bytes in) is the first text chunk: its length says 1.6 GB.
  const size_t at = 33;
  ASSERT_EQ(png.substr(at + 4, 4), "tEXt");
  png[at] = '\x60';
  png[at + 1] = png[at + 2] = png[at + 3] = '\0';
  write_file(sheet, png);
  Outcome r = kdj_font_program({"convert", sheet, "-o", (dir / "s.fnt").string()},
                               [] { limit_address_space(rlim_t{512} << 20); });
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("not a PNG image (or a chunk runs past the end of the file)"),
            std::string::npos)
      << r.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kdjtest
