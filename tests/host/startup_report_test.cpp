// The line a front-end adds after the program's start-up message: the font as the host names
// it, and the reason the host finds, for each ending.
#include "host/startup_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/fonts.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;

TEST(StartupReport, NamesTheFontAndWhatTheHostFinds) {
  const fs::path dir = kdjtest::temp_dir();
  kdjtest::write_file(dir / "font.fnt", kdjtest::fontx2_double("F", 16, 16, {{0x8140, 0x817E}}));
  kdjtest::write_file(dir / "wide.fnt", kdjtest::fontx2_double("W", 80, 80, {{0x8140, 0x8140}}));
  kdjtest::write_file(dir / "tall", std::string(25 * 256, '\0'));  // no header: 8 x 25
  kdjtest::write_file(dir / "my font.fnt", "text");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string d = dir.string() + "/";
  struct Case {
    std::string argument;  // the FONT argument, as the host names it
    std::string options;
    pc::Ending ending;
    std::string reason;  // empty: no line
  };
  const Case cases[] = {
      {d + "missing.fnt", "", {8, 0}, "No such file or directory"},
      {d + "nowhere/x.fnt", "", {8, 0}, "No such file or directory"},
      {d + "fifo", "", {8, 0}, "not a regular file"},
      {d + "folder", "", {10, 0}, "Is a directory"},
      {d + "my font.fnt", "", {2, 0}, "not a FONTX2 file"},
      {d + "wide.fnt", "/VM=74", {3, 0}, "a 80 x 80 font: kdj opens fonts of up to 64 x 64 dots"},
      {d + "wide.fnt", "-big", {3, 0}, "a 80 x 80 font: kdj opens fonts of up to 64 x 64 dots"},
      {d + "tall", "", {3, 0}, "a 8 x 25 font: open it with /BIG"},
      // The font opens: the message or the refused write was about something else (a rebuilt
      // file onto a folder, another program's write).
      {d + "font.fnt", "", {10, 70}, ""},
      {d + "font.fnt", "", {0, pc::kPermissionDenied}, ""},
      {d + "font.fnt", "", {7, 0}, ""},
      {d + "font.fnt", "", {0, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument + " " + c.options);
    pc::HostNames names;
    pc::Bytes line = names.argument_to_dos(c.argument);
    if (!c.options.empty()) line += " " + c.options;
    EXPECT_EQ(host::font_argument(names, "  " + line + "\r"), c.argument);
    EXPECT_EQ(host::startup_report("kdj", names, line, c.ending),
              c.reason.empty() ? "" : "kdj: " + c.argument + ": " + c.reason + "\n");
  }
  pc::HostNames names;
  EXPECT_EQ(host::startup_report("kdj-replay", names, "", pc::Ending{1, 0}),
            "kdj-replay: give the font to edit: kdj-replay --help tells how\n");
}

}  // namespace
