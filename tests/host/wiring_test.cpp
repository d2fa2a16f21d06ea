// What every front-end wires the same way: the timer's ticks, the graphics-mode lists and
// modes given in hexadecimal, and a program that fails with an exception.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/run.h"
#include "host/video_modes.h"

namespace {

TEST(Ticks, EighteenPointTwoASecondForDays) {
  struct Case {
    uint64_t ms;
    uint32_t ticks;
  };
  // The count runs on past the 6.55 hours after which 32-bit milliseconds times 182 wrap.
  for (const Case& c :
       {Case{0, 0}, Case{54, 0}, Case{55, 1}, Case{439, 7}, Case{440, 8}, Case{1000, 18},
        Case{10000, 182}, Case{23'600'000, 429'520}, Case{86'400'000, 1'572'480}}) {
    EXPECT_EQ(host::ticks_at(c.ms), c.ticks) << c.ms << " ms";
  }
  // When a count begins: no sooner, and no later.
  for (uint64_t ticks : {1u, 7u, 8u, 91u, 182u, 429'520u, 1'572'480u}) {
    const uint64_t ms = host::ms_at(ticks);
    EXPECT_EQ(host::ticks_at(ms), ticks) << ms;
    EXPECT_EQ(host::ticks_at(ms - 1), ticks - 1) << ms;
  }
  EXPECT_EQ(host::ms_at(8), 440u);
}

TEST(VideoModes, HexadecimalModesSeparatedByCommasOrNone) {
  struct Case {
    const char* text;
    std::optional<std::vector<uint8_t>> modes;  // none: refused
  };
  const Case cases[] = {
      {"74,40,6", std::vector<uint8_t>{0x74, 0x40, 0x06}},
      {"none", std::vector<uint8_t>{}},
      {"fF,0A", std::vector<uint8_t>{0xFF, 0x0A}},
      {"3", std::vector<uint8_t>{0x03}},
      {"", std::nullopt},
      {"NONE", std::nullopt},
      {"74,", std::nullopt},
      {",74", std::nullopt},
      {"74,,6", std::nullopt},
      {"100", std::nullopt},
      {"74,XYZ", std::nullopt},
      {"-1", std::nullopt},
      {"+7", std::nullopt},
      {" 7", std::nullopt},
      {"74, 6", std::nullopt},
      {"0x", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> modes = {0x99};
    const bool parsed = host::parse_modes(c.text, modes);
    EXPECT_EQ(parsed, c.modes.has_value()) << '"' << c.text << '"';
    if (parsed && c.modes) {
      EXPECT_EQ(modes, *c.modes) << c.text;
    }
  }
  uint8_t byte = 0x99;
  EXPECT_TRUE(host::parse_hex_byte("1f", byte));
  EXPECT_EQ(byte, 0x1F);
  for (const char* bad : {"", "g", "123", "-1", " 7"}) {
    EXPECT_FALSE(host::parse_hex_byte(bad, byte)) << '"' << bad << '"';
    EXPECT_EQ(byte, 0x1F);
  }
}

// A failing program's new file is abandoned (what was at its name stays), and the console
// says what failed; a front-end's power-off is no failure of the program.
TEST(RunReportingFailure, AnExceptionOfTheProgramClosesItsFilesAndIsReported) {
  auto files = std::make_shared<pc::MemoryFiles>();
  files->put("F.NEW", "OLDER");
  pc::PcConfig config;
  config.dos.files = files;
  pc::Pc machine(config);
  std::string console;
  const host::Console to_console = [&](const std::string& text) { console += text; };

  const std::optional<int> failed = host::run_reporting_failure(
      machine, "kdj-x",
      [&]() -> int {
        uint16_t h = 0;
        EXPECT_EQ(machine.dos.create("F.NEW", h), 0);
        EXPECT_EQ(machine.dos.write(h, reinterpret_cast<const uint8_t*>("NEW"), 3), 0);
        throw std::runtime_error("no more memory");
      },
      to_console);
  EXPECT_FALSE(failed);
  EXPECT_EQ(console, "kdj-x: the program failed: no more memory\n");
  EXPECT_EQ(machine.dos.open_count(), 0u);
  // The file it was making is not put in place: the one before stays.
  std::string bytes;
  ASSERT_TRUE(files->get("F.NEW", bytes));
  EXPECT_EQ(bytes, "OLDER");
  EXPECT_EQ(files->names(), std::vector<std::string>{"F.NEW"});

  console.clear();
  EXPECT_EQ(host::run_reporting_failure(
                machine, "kdj-x", [] { return 3; }, to_console),
            3);
  EXPECT_THROW(host::run_reporting_failure(
                   machine, "kdj-x", []() -> int { throw pc::PowerOff{}; }, to_console),
               pc::PowerOff);
  EXPECT_EQ(console, "");
}

// A write the file's change refused is kept beside it, and the front-end's line says where;
// nothing is said when no write was kept.
TEST(KeptWriteNote, NamesTheFileAndWhereTheWriteIsKept) {
  auto files = std::make_shared<pc::MemoryFiles>();
  files->put("F.FNT", "0123456789");
  pc::PcConfig config;
  config.dos.files = files;
  pc::Pc machine(config);
  EXPECT_EQ(host::kept_write_note(machine, "kdj-x"), "");
  uint16_t h = 0;
  ASSERT_EQ(machine.dos.open("F.FNT", pc::Access::read_write, h), 0);
  files->put("F.FNT", "ABCDEFGHIJ");  // another program's file put in its place
  ASSERT_EQ(machine.dos.seek(h, 2), 0);
  const std::string seen = "23", data = "xy";
  EXPECT_EQ(machine.dos.write_over(h, reinterpret_cast<const uint8_t*>(data.data()), 2,
                                   reinterpret_cast<const uint8_t*>(seen.data())),
            pc::kPermissionDenied);
  EXPECT_EQ(host::kept_write_note(machine, "kdj-x"),
            "kdj-x: F.FNT: changed by another program; the refused write is kept in "
            "F.FNT.kdj-recover\n");
  std::string bytes;
  ASSERT_TRUE(files->get("F.FNT.kdj-recover", bytes));
  EXPECT_EQ(bytes, "01xy456789");  // the file the program had open, as the write left it
  ASSERT_TRUE(files->get("F.FNT", bytes));
  EXPECT_EQ(bytes, "ABCDEFGHIJ");
}

}  // namespace
