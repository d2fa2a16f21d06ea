#include "pc/host_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pc/sjis.h"

namespace {

bool is_lead(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Whether the Shift-JIS bytes are whole characters with no trail byte a slash or backslash
// after a lead byte of the user-defined area.
bool codes_are_clean(const pc::Bytes& dos) {
  for (size_t i = 0; i < dos.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(dos[i]);
    if (!is_lead(b)) continue;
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
  EXPECT_EQ(table.to_dos(names[1]), pc::utf8_to_sjis(names[1]));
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
