// End-to-end helpers for the dot editor: a font file in a fresh directory, scripts of one key
// a line, and texts as the test fonts draw them, for comparing with dumps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_support.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screens.h"
#include "support/sjis.h"

namespace kdjtest {

inline const char kFontName[] = "FONT.FNT";

// Two blocks: page 0 holds 8140h .. 817Eh (63 codes), page 1 889Fh .. 88FCh (94 codes).
inline const CodeBlocks kBlocks = {{0x8140, 0x817E}, {0x889F, 0x88FC}};

inline std::string double_font(int w = 16, int h = 16, GlyphFn glyph = {}) {
  return fontx2_double("EDITTEST", w, h, kBlocks, std::move(glyph));
}

// One `key` line per key, so that no prompt's flush swallows keys typed ahead.
inline std::string keys(std::initializer_list<std::string> names) {
  std::string s;
  for (const auto& n : names) s += "key " + n + "\n";
  return s;
}

// Leaves the character table and ends the program.
inline const std::string kEndFromTable = keys({"Esc", "y"});

struct Session {
  std::string before;  // the font file as written
  ReplayResult run;
  std::string after() const { return read_file(run.dir / kFontName); }
  // A dump of the run; a missing one fails the test and reads as a blank screen.
  std::vector<uint8_t> dump(const std::string& name) const {
    auto d = run.dump(name);
    if (d.size() != 32768) {
      ADD_FAILURE() << "no dump " << name << "; exit " << run.exit_code << "; " << run.out
                    << run.err;
      d.assign(32768, 0);
    }
    return d;
  }
  std::vector<std::string> writes() const {
    std::vector<std::string> w;
    for (const auto& line : run.trace_lines())
      if (line.rfind("write ", 0) == 0) w.push_back(line);
    return w;
  }
};

inline Session run_session(const std::string& font, const std::string& script,
                           const std::vector<std::string>& options = {}) {
  Session s;
  s.before = font;
  const auto dir = temp_dir();
  write_file(dir / kFontName, font);
  s.run = run_replay(script, kFontName, options, dir, {screen_fonts_variable()});
  return s;
}

// Empty when the dump shows the text at (column, row) over its whole width, as the test
// fonts draw it; otherwise the first differing byte.
inline std::string text_diff(Memory dump, const std::string& utf8, int column, int row,
                             int attribute = 0) {
  const std::string sjis = kdjtest::sjis(utf8);
  const int width = static_cast<int>(sjis.size());
  const std::vector<uint8_t> want = text_cells(sjis, attribute != 0);
  const std::vector<uint8_t> shown = screen_rect(dump, column, row & ~3, width, 16);
  for (size_t i = 0; i < want.size(); ++i) {
    if (shown[i] == want[i]) continue;
    return "column " + std::to_string(column + static_cast<int>(i) % width) + " row " +
           std::to_string((row & ~3) + static_cast<int>(i) / width) + ": " +
           std::to_string(shown[i]) + " shown, " + std::to_string(want[i]) + " expected";
  }
  return {};
}

// The expected file: the original with the given glyphs replaced, computed from the
// fixture's own layout.
inline std::string with_glyphs(const std::string& font,
                               const std::vector<std::pair<uint16_t, std::string>>& glyphs) {
  FontxView v(font);
  std::string out = font;
  for (const auto& [code, bytes] : glyphs) out.replace(*v.offset(code), bytes.size(), bytes);
  return out;
}

}  // namespace kdjtest
