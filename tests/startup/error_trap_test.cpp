#include "startup/error_trap.h"

#include <gtest/gtest.h>

#include "fontfile/font_bytes.h"
#include "run/font_loader.h"
#include "startup/display_mode.h"
#include "startup/startup_rig.h"
#include "support/fonts.h"

namespace kdjtest {
namespace {

using Lines = std::vector<std::string>;

const char kWriteRefused[] =
    "\xE6\x9B\xB8\xE3\x81\x8D\xE8\xBE\xBC\xE3\x81\xBF\xE3\x81\x8C\xE3\x81\xA7\xE3\x81\x8D\xE3\x81"
    "\xBE\xE3\x81\x9B\xE3\x82\x93.\r\n";  // 書き込みができません.
const char kErrorLineTail[] =
    "\xE7\x95\xAA\xE3\x81\xAE\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC\xE3\x81\x8C\xE7\x99\xBA\xE7\x94"
    "\x9F\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F.\xE4\xBD\x9C\xE8\x80\x85\xE3\x81\xAB\xE9"
    "\x80\xA3\xE7\xB5\xA1\xE3\x81\x8F\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84.\r\n";
// 番のエラーが発生しました.作者に連絡ください.

// A loaded font on a machine in graphics mode, with the trap installed.
struct TrapRig : StartupRig {
  explicit TrapRig(pc::PcConfig config = {}, std::filesystem::path font_dir = {})
      : StartupRig(config) {
    dir = temp_dir();
    write_file(dir / "F.FNT", fontx2_single("TRAP", 8, 16));
    p.display.entry_mode = kdj::get_video_mode(p);
    kdj::install_error_trap(p);
    p.font_path = ((font_dir.empty() ? dir : font_dir) / "F.FNT").string();
    kdj::load_font(p);
    kdj::set_video_mode(p, 0x74, 1);
    trace.clear();
  }
  std::filesystem::path dir;
};

// What the trap leaves for one failure.
struct TrapCase {
  const char* name;
  std::function<void(TrapRig&)> fail;
  int code;
  std::string out, console;
  bool cursor;  // the trap (or the writer after it) shows the cursor as lines 6 to 7
};

// What the program reads of the bytes a write goes over: the disk's own, as a writer sees them.
std::string as_read(kdj::Program& p, uint32_t offset, const std::string& data) {
  return kdj::read_font_bytes(p, offset, static_cast<uint32_t>(data.size()));
}

TEST(ErrorTrap, EveryCodeRestoresTheScreenReportsAndEnds) {
  auto dir = temp_dir();
  std::filesystem::create_directory(dir / "sub");
  const TrapCase cases[] = {
      {"53: file not found",
       [&](TrapRig& r) { r.machine.runtime.open((dir / "none.fnt").string(), pc::Access::read); },
       53, "File($fontx) not found.\r\n", "", false},
      {"64: bad file name",
       [&](TrapRig& r) {
         r.machine.runtime.open((dir / std::string(300, 'n')).string(), pc::Access::read);
       },
       64, "File($fontx) not found.\r\n", "", false},
      {"75: path or file access error",
       [&](TrapRig& r) { r.machine.runtime.open((dir / "sub").string(), pc::Access::read); }, 75,
       "Path or File access error.\r\n", "", false},
      {"76: path not found",
       [&](TrapRig& r) {
         r.machine.runtime.open((dir / "gone" / "x.fnt").string(), pc::Access::read);
       },
       76, "Path not found.\r\n", "", false},
      {"61: disk full",
       [&](TrapRig& r) {
         // The font's handle now names a device that is always full.
         uint16_t h = 0;
         ASSERT_EQ(r.machine.dos.open("/dev/full", pc::Access::read_write, h), 0);
         r.p.font.handle = h;
         kdj::write_font_bytes(r.p, 0, "FONTX2", as_read(r.p, 0, "FONTX2"));
       },
       61, "", " 61" + std::string(kErrorLineTail), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrapRig rig;
    EXPECT_TRUE(rig.ends([&] { c.fail(rig); }));
    EXPECT_EQ(rig.out, c.out);
    if (c.console.empty()) {
      EXPECT_EQ(rig.console, "");
    } else {
      // The error line, then the contact line.
      ASSERT_EQ(rig.console.compare(0, c.console.size(), c.console), 0) << rig.console;
      const std::string contact = rig.console.substr(c.console.size());
      EXPECT_GT(contact.size(), 2u);
      EXPECT_EQ(contact.find("\r\n"), contact.size() - 2) << contact;
    }
    Lines e = rig.events();
    const auto beep = std::find(e.begin(), e.end(), "beep L64T142O4C<A");
    ASSERT_LE(beep - e.begin() + 3, static_cast<long>(e.size()));
    EXPECT_EQ(std::count(e.begin(), e.end(), "beep L64T142O4C<A"), 1);
    const size_t at = beep - e.begin();
    EXPECT_EQ(e[at + 1], "mode-set 03");
    EXPECT_EQ(e[at + 2], "ime-set 00");
    if (c.code == 61) {
      EXPECT_EQ(e[at - 1], "write /dev/full 0 6");
    }
    EXPECT_EQ(std::count(e.begin(), e.end(), "cursor 06 07"), c.cursor ? 1 : 0);
    EXPECT_NE(std::find(e.begin(), e.end(), "close " + rig.p.font_path), e.end());
    EXPECT_EQ(rig.machine.dos.open_count(), 0u);
    EXPECT_EQ(rig.machine.video.get_mode(), 0x03);
  }
}

TEST(ErrorTrap, DiskNotReadyDuringAWrite) {
  pc::PcConfig config;
  config.dos.fail_writes = 71;
  TrapRig rig(config);
  EXPECT_TRUE(rig.ends([&] {
    kdj::write_font_bytes(rig.p, 17, std::string(16, '\xFF'),
                          as_read(rig.p, 17, std::string(16, '\xFF')));
  }));
  EXPECT_EQ(rig.out, "Disk not ready.\r\n");
  EXPECT_EQ(rig.console, "");
  EXPECT_EQ(rig.events(), (Lines{"write " + rig.p.font_path + " 17 16", "beep L64T142O4C<A",
                                 "mode-set 03", "ime-set 00", "close " + rig.p.font_path}));
}

TEST(ErrorTrap, RefusedWriteOnAReadOnlyFileSystem) {
  auto dir = temp_dir();
  write_file(dir / "F.FNT", fontx2_single("TRAP", 8, 16));
  ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only mount on this host";
  TrapRig rig({}, ro.path());
  const std::string before = read_file(dir / "F.FNT");
  EXPECT_TRUE(rig.ends([&] {
    kdj::write_font_bytes(rig.p, 17, std::string(16, '\xFF'),
                          as_read(rig.p, 17, std::string(16, '\xFF')));
  }));
  EXPECT_EQ(rig.out, "");
  EXPECT_EQ(rig.console, kWriteRefused);
  EXPECT_EQ(rig.p.last_error, 70);
  EXPECT_EQ(rig.events(),
            (Lines{"write " + rig.p.font_path + " 17 16", "beep L64T142O4C<A", "mode-set 03",
                   "ime-set 00", "close " + rig.p.font_path, "cursor 06 07"}));
  EXPECT_EQ(read_file(dir / "F.FNT"), before);
}

TEST(ErrorTrap, RefusedWriteResumesOnceThenTheWriterEnds) {
  pc::PcConfig config;
  config.dos.fail_writes = 70;
  TrapRig rig(config);
  // The trap returns for 70: the statement completes and the writer goes on.
  rig.machine.runtime.write_at(rig.p.font.handle, 17, "x");
  EXPECT_EQ(rig.p.last_error, 70);
  EXPECT_EQ(rig.console, kWriteRefused);
  EXPECT_TRUE(rig.machine.dos.is_open(rig.p.font.handle));
  // While 70 is pending a further 70 neither beeps nor prints.
  rig.console.clear();
  rig.trace.clear();
  kdj::error_trap(rig.p, 70);
  EXPECT_EQ(rig.console, "");
  EXPECT_EQ(rig.trace, Lines{});
  // Nor does another error beep; it still ends the program.
  EXPECT_TRUE(rig.ends([&] { kdj::error_trap(rig.p, 53); }));
  EXPECT_EQ(rig.out, "File($fontx) not found.\r\n");
  EXPECT_EQ(rig.trace, (Lines{"close " + rig.p.font_path}));
}

TEST(ErrorTrap, WritersContractEndsAfterARefusedWrite) {
  pc::PcConfig config;
  config.dos.fail_writes = 70;
  TrapRig rig(config);
  rig.p.last_error = 70;  // left over: the writer clears it first, so the trap beeps again
  EXPECT_TRUE(
      rig.ends([&] { kdj::write_font_bytes(rig.p, 0, "FONTX2", as_read(rig.p, 0, "FONTX2")); }));
  EXPECT_EQ(rig.console, kWriteRefused);
  EXPECT_EQ(rig.events(),
            (Lines{"write " + rig.p.font_path + " 0 6", "beep L64T142O4C<A", "mode-set 03",
                   "ime-set 00", "close " + rig.p.font_path, "cursor 06 07"}));
}

TEST(ErrorTrap, BeforeTheGraphicsModeTheScreenIsLeftAlone) {
  StartupRig rig;
  rig.p.display.entry_mode = kdj::get_video_mode(rig.p);
  kdj::install_error_trap(rig.p);
  EXPECT_TRUE(rig.ends([&] { kdj::error_trap(rig.p, 57); }));
  EXPECT_EQ(rig.trace, (Lines{"beep L64T142O4C<A", "cursor 06 07"}));
  EXPECT_EQ(
      rig.console.compare(0, 3 + sizeof kErrorLineTail - 1, " 57" + std::string(kErrorLineTail)), 0)
      << rig.console;
  EXPECT_EQ(rig.out, "");
}

TEST(WriteFontBytes, NeverWritesPastTheEndOfTheFile) {
  TrapRig rig;
  const std::string path = (rig.dir / "F.FNT").string();
  const std::string before = read_file(path);
  const uint32_t length = static_cast<uint32_t>(before.size());
  ASSERT_EQ(rig.p.font.file_length, length);

  kdj::write_font_bytes(rig.p, length - 2, "ABCDE", as_read(rig.p, length - 2, "ABCDE"));
  kdj::write_font_bytes(rig.p, length, "FGH", as_read(rig.p, length, "FGH"));
  kdj::write_font_bytes(rig.p, 6, "NEWNAME!", as_read(rig.p, 6, "NEWNAME!"));
  EXPECT_EQ(rig.events(), (Lines{"write " + path + " " + std::to_string(length - 2) + " 2",
                                 "write " + path + " 6 8"}));
  std::string expected = before;
  expected.replace(length - 2, 2, "AB");
  expected.replace(6, 8, "NEWNAME!");
  EXPECT_EQ(read_file(path), expected);
  EXPECT_EQ(rig.p.last_error, 0);
  EXPECT_EQ(kdj::read_font_bytes(rig.p, length - 2, 4), std::string("AB\0\0", 4));
}

}  // namespace
}  // namespace kdjtest
