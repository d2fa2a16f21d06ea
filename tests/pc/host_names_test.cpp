#include "pc/host_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "codes/sjis.h"
#include "support/sjis.h"

namespace {

// Whether the Shift-JIS bytes are whole characters with no trail byte a slash or backslash
// after a lead byte of the user-defined area.
bool codes_are_clean(const pc::Bytes& dos) {
  for (size_t i = 0; i < dos.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(dos[i]);
    if (!codes::is_lead_byte(b)) continue;
    if (i + 1 >= dos.size()) return false;
    const uint8_t trail = static_cast<uint8_t>(dos[++i]);
    if (b >= 0xF0 && b <= 0xF9 && (trail == '/' || trail == '\\' || trail < 0x40)) return false;
  }
  return true;
}

// Every host name comes back as the very bytes it was, in a run where many names were given
// codes; a character that round-trips through Shift-JIS is converted as before.
TEST(HostNames, NamesComeBackExactly) {
  const std::string names[] = {
      "FONT.FNT",
      "フォント.FNT",
      "x—y.fnt",  // U+2014
      "x―y.fnt",  // U+2015, what U+2014 comes back as
      "フォント〜1.fnt",
      "−‖¢£¬‾.fnt",
      "a¥b.fnt",
      "café/F.FNT",
      "\x82\xA0.fnt",  // raw bytes, not UTF-8 (Shift-JIS あ)
      "v1.0ő/F.FNT",
      "\xEE\x80\x80\xEF\x80\x80.fnt",              // U+E000 (CP932's F040h) and U+F000
      "\xED\xA0\x80\xC0\xAF\xF4\x90\x80\x80\xFF",  // a surrogate, overlong '/', > U+10FFFF
      "😀 x",
      "表/ソ.fnt",  // real Shift-JIS with trail byte 5Ch
  };

  pc::HostNames table;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const pc::Bytes dos = table.to_dos(name);
    EXPECT_TRUE(codes_are_clean(dos));
    EXPECT_EQ(table.to_host(dos), name);
    EXPECT_EQ(table.to_host(table.to_dos(name)), name);  // the same codes again
    const std::string argument = table.argument_to_dos(name);
    EXPECT_EQ(argument.find(' '), std::string::npos);
    EXPECT_EQ(table.to_host(argument), name);
  }
  // Names that round-trip are converted as they always were.
  EXPECT_EQ(table.to_dos(names[1]), kdjtest::sjis(names[1]));
  EXPECT_FALSE(table.has_codes(table.to_dos(names[1])));
  EXPECT_EQ(table.to_dos("表/ソ"), "\x95\x5C/\x83\x5C");
  // Twins stay apart.
  EXPECT_NE(table.to_dos(names[2]), table.to_dos(names[3]));
  EXPECT_TRUE(table.has_codes(table.to_dos(names[2])));
  // The program's own backslashes separate on the host.
  EXPECT_EQ(table.to_host("sub\\dir/F.FNT"), "sub/dir/F.FNT");
  EXPECT_EQ(table.to_dos("sub\\F.FNT"), "sub\\F.FNT");
  EXPECT_EQ(table.to_host(table.argument_to_dos("sub\\F.FNT")), "sub\\F.FNT");
}

// A DOS name has one dot: the other dots of the file's own name are given codes, so that a
// name made from it with another extension keeps them on the host; the folders' dots, and
// everything after the first word of a command line, are as they were.
TEST(HostNames, TheFilesOwnNameKeepsOneDot) {
  struct Case {
    std::string host;
    size_t dots_left;  // in the DOS form
  };
  const Case arguments[] = {{"font.v2.FNT", 1},       {"a.b.c.d", 1},    {"font", 0},
                            {".hidden.fnt", 1},       {"v1.0/f.a.b", 2}, {"x.y/", 1},
                            {"caf\xC3\xA9.x.FNT", 1}, {"a b.c.d", 1}};
  pc::HostNames table;
  for (const Case& c : arguments) {
    SCOPED_TRACE(c.host);
    const pc::Bytes dos = table.argument_to_dos(c.host);
    EXPECT_EQ(static_cast<size_t>(std::count(dos.begin(), dos.end(), '.')), c.dots_left);
    EXPECT_EQ(table.to_host(dos), c.host);
  }
  // The name made from the DOS form: its base and another extension.
  const pc::Bytes font = table.argument_to_dos("font.v2.FNT");
  EXPECT_EQ(table.to_host(font.substr(0, font.find('.')) + ".NEW"), "font.v2.NEW");

  const Case lines[] = {{"font.v2.FNT", 1},
                        {"  font.v2.FNT  /VM=7.4.1", 3},
                        {"fonts.d/a.b.c x.y.z", 4},
                        {"fonts.d\\a.b.c", 2},
                        {"", 0},
                        {"a.b", 1}};
  for (const Case& c : lines) {
    SCOPED_TRACE(c.host);
    const pc::Bytes dos = table.command_line_to_dos(c.host);
    EXPECT_EQ(static_cast<size_t>(std::count(dos.begin(), dos.end(), '.')), c.dots_left);
    std::string separated = c.host;  // a backslash of the command line separates on the host
    std::replace(separated.begin(), separated.end(), '\\', '/');
    EXPECT_EQ(table.to_host(dos), separated);
  }
  EXPECT_EQ(table.command_line_to_dos("  A.FNT   /VM=74 "), "  A.FNT   /VM=74 ");
}

// The codes are given out once each; when none is left, what remains converts to a name that
// names no file rather than to another one.
TEST(HostNames, WhenTheCodesRunOutTheNameNamesNothing) {
  pc::HostNames table;
  std::set<pc::Bytes> codes;
  std::string name;
  for (int i = 0; i < 1869; ++i) {
    const int cp = 0xF0000 + i;  // private use: no Shift-JIS form
    const std::string piece = {'\xF3', static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
                               static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
                               static_cast<char>(0x80 | (cp & 0x3F))};
    const pc::Bytes dos = table.to_dos(piece);
    ASSERT_EQ(dos.size(), 2u);
    ASSERT_TRUE(codes_are_clean(dos)) << i;
    codes.insert(dos);
    name += piece;
  }
  EXPECT_EQ(codes.size(), 1869u);
  const pc::Bytes all = table.to_dos(name);
  EXPECT_EQ(table.to_host(all), name);
  const pc::Bytes more = table.to_dos("􀀀");
  EXPECT_TRUE(table.has_codes(more));
  EXPECT_EQ(table.to_host(more), "");
  EXPECT_EQ(table.to_host("a" + more + "b"), "");
}

}  // namespace
