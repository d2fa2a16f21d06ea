#include "startup/messages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "startup/startup_rig.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

struct MessageCase {
  int number;
  std::string text;
};

const MessageCase kMessages[] = {
    {1, "Usage:\r\n\tKDJ (\\diectory\\)filename\r\n\r\n\t\tDCGA ver 0.27a\r\n"},
    {2, "Cannot read.(Not $FONTX ver2 type fonts).\r\n"},
    {3, "Font size over (Only 24 x 24 or smaller).\r\n"},
    {4, "Bad $fontx file format.\r\n"},
    {5, "Font driver not installed (USE Ank & KANJI 16dot font).\r\n"},
    {6, "Non supported JEGA mode.\r\n"},
    {7, "Non support display mode.\r\nIf DCGA then,Want to \"/vm=xx(xx=Video mode)\" option.\r\n"},
    {8, "File($fontx) not found.\r\n"},
    {9, "Disk not ready.\r\n"},
    {10, "Path or File access error.\r\n"},
    {11, "Path not found.\r\n"},
};

TEST(MessageTable, EveryMessageGoesToStandardOutputByteForByte) {
  for (const auto& m : kMessages) {
    StartupRig rig;
    kdj::show_message(rig.p, static_cast<int16_t>(m.number));
    EXPECT_EQ(rig.out, m.text) << "message " << m.number;
    EXPECT_EQ(rig.console, "");
    EXPECT_EQ(kdj::message_text(static_cast<int16_t>(m.number)), m.text);
  }
}

TEST(MessageTable, EntryZeroKeepsItsPlaceAndNumbersOutsideTheTablePrintNothing) {
  EXPECT_FALSE(kdj::message_text(0).empty());
  for (int16_t n : {int16_t{12}, int16_t{-1}, int16_t{300}}) {
    StartupRig rig;
    kdj::show_message(rig.p, n);
    EXPECT_EQ(rig.out, "") << n;
  }
}

TEST(Services, ErrorBeepAndCursorShape) {
  StartupRig rig;
  kdj::error_beep(rig.p);
  kdj::set_cursor_shape(rig.p, 32, 0);
  kdj::set_cursor_shape(rig.p, 0x106, 0x207);  // low 8 bits of each
  EXPECT_EQ(rig.trace,
            (std::vector<std::string>{"beep L64T142O4C<A", "cursor 20 00", "cursor 06 07"}));
}

TEST(Services, FileAttributes) {
  auto dir = temp_dir();
  write_file(dir / "plain.fnt", "x");
  write_file(dir / "locked.fnt", "x");
  ::chmod((dir / "locked.fnt").c_str(), 0444);
  write_file(dir / "\xE6\xBC\xA2\xE5\xAD\x97.fnt", "x");  // 漢字.fnt
  std::filesystem::create_directory(dir / "sub");
  StartupRig rig;
  auto attr = [&](const std::string& utf8) {
    return kdj::file_attributes(rig.p, kdjtest::sjis((dir / utf8).string()));
  };
  EXPECT_EQ(attr("plain.fnt"), 0);
  EXPECT_EQ(attr("locked.fnt"), 1);
  EXPECT_EQ(attr("\xE6\xBC\xA2\xE5\xAD\x97.fnt"), 0);
  EXPECT_EQ(attr("sub"), 0x10);
  EXPECT_EQ(attr("missing.fnt"), -1);
  // The DOS call reads the name up to its NUL.
  EXPECT_EQ(kdj::file_attributes(rig.p, (dir / "plain.fnt").string() + std::string("\0zz", 3)), 0);
}

}  // namespace
}  // namespace kdjtest
