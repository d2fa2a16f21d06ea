// Unicode-coded fonts through kdj-replay: the six real files of tests/fixtures whose block
// tables hold code points, runs on copies of them, and the screen texts drawn apart from the
// program.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"
#include "support/screens.h"

namespace kdjtest {

// The Unicode-coded fixtures. The last two hold more than 255 blocks (their count bytes
// wrapped), so the editor shows them but never writes them.
inline const std::vector<std::string> kUnicodeFonts = {
    "MDA_9x14.fnt", "ib8x8u.fnt", "font7x14.fnt", "unscii-8.fnt", "font12x13ja.fnt", "font9x15.fnt",
};
inline const std::vector<std::string> kWritableUnicodeFonts = {"MDA_9x14.fnt", "ib8x8u.fnt",
                                                               "font7x14.fnt", "unscii-8.fnt"};

// A fixture's bytes; a missing one fails the test.
std::string fixture_bytes(const std::string& name);

// A run of kdj-replay on FONT.FNT, a copy of `font`, with the command line "FONT.FNT" +
// options and the screen fonts for the font driver.
struct UnicodeRun {
  std::string before;
  ReplayResult r;
  std::string after() const { return read_file(r.dir / "FONT.FNT"); }
  std::vector<uint8_t> dump(const std::string& name) const { return r.dump(name); }
};
UnicodeRun run_font(const std::string& font, const std::string& script,
                    const std::string& options = "");

// One key a line.
std::string key_lines(std::initializer_list<std::string> names);
// Ends the program from the character table.
inline const std::string kEnd = "key Esc\nkey y\n";

std::string hex4(unsigned value);
std::string code_point(unsigned code);  // "U+" and 4 digits

// The character table's code label shows this code point and nothing of the Shift-JIS
// fields; the dot editor's the same at its own place.
void expect_table_label(Memory m, unsigned code);
void expect_editor_label(Memory m, unsigned code);

}  // namespace kdjtest
