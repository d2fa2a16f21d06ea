/*
 * Scripts built with key_lines drive run_font, and the dumps it yields go to the two label checks,
 * which share code_point for their expected text.
 */
#include "unicode_support.h"

#include <cstdio>
#include <filesystem>

namespace kdjtest {

std::string fixture_bytes(const std::string& name) {
  const std::string bytes = read_file(fixture_font(name));
  // ASSERT_ macros need a void function, so an empty read is only recorded here and the caller
  // carries on with the empty string.
  EXPECT_FALSE(bytes.empty()) << name;
  return bytes;
}

UnicodeRun run_font(const std::string& font, const std::string& script,
                    const std::string& options) {
  UnicodeRun out{font, {}};
  const std::filesystem::path dir = temp_dir();
  write_file(dir / "FONT.FNT", font);
  // No separator is added, so options must bring their own leading space, as " /BIG" does.
  out.r = run_replay(script, "FONT.FNT" + options, {}, dir, {screen_fonts_variable()});
  return out;
}

std::string key_lines(std::initializer_list<std::string> names) {
  std::string s;
  for (const std::string& n : names) s += "key " + n + "\n";
  return s;
}

std::string hex4(unsigned value) {
  char text[8];
  // The mask keeps four digits: 0x10041 gives 0041.
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string code_point(unsigned code) {
  return "U+" + hex4(code);
}

void expect_table_label(Memory m, unsigned code) {
  EXPECT_TRUE(shows_text(m, code_point(code), 57, 24, 0)) << code_point(code);
  // Where the JIS field goes in a Shift-JIS file: nothing.
  EXPECT_TRUE(rect_is(m, 63, 24, 13, 16, 0));
}

void expect_editor_label(Memory m, unsigned code) {
  EXPECT_TRUE(shows_text(m, code_point(code), 10, 40, 0)) << code_point(code);
  // U+0021 fills columns 10 to 15, so the blank area starts at 16.
  EXPECT_TRUE(rect_is(m, 16, 40, 12, 16, 0));
}

}  // namespace kdjtest
