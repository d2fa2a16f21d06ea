// The desktop program's environment variables and command line.
#include "desktop/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The returned pointer leads into the map the lambda owns, so it is valid only while that function
// object lives. The tests pass a temporary, so whatever is needed after the call must have been
// copied. An unset variable gives null, not an empty string.
desktop::Getenv env(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> const char* {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
  };
}

TEST(Settings, Defaults) {
  desktop::Settings s;
  std::string error;
  ASSERT_TRUE(desktop::read_settings(env({}), s, error));
  EXPECT_EQ(s.fonts, "");
  // Zero can stand for no scale given, since a KDJ_SCALE of "0" is refused.
  EXPECT_EQ(s.scale, 0);
  EXPECT_FALSE(s.modes);
  EXPECT_FALSE(s.entry_mode);
}

TEST(Settings, Values) {
  desktop::Settings s;
  std::string error;
  ASSERT_TRUE(desktop::read_settings(env({{"KDJ_FONTS", "/a.fnt:/b.pcf"},
                                          {"KDJ_SCALE", "3"},
                                          {"KDJ_MODES", "74,6"},
                                          {"KDJ_ENTRY_MODE", "7"}}),
                                     s, error));
  EXPECT_EQ(s.fonts, "/a.fnt:/b.pcf");
  EXPECT_EQ(s.scale, 3);
  // Modes are hexadecimal without a prefix: "74,6" gives 74h and 06h.
  EXPECT_EQ(*s.modes, (std::vector<uint8_t>{0x74, 0x06}));
  EXPECT_EQ(*s.entry_mode, 0x07);
  // The same settings object is read into again, so "none" must replace the earlier two modes with
  // a list that is present but empty, unlike the unset one in Defaults.
  ASSERT_TRUE(desktop::read_settings(env({{"KDJ_MODES", "none"}}), s, error));
  EXPECT_TRUE(s.modes->empty());
}

TEST(Settings, BadValuesAreRefusedNamingTheVariable) {
  // "100" is refused as 100h, which does not fit a byte. The minus signs and the leading blank
  // matter because strtoul alone would accept them.
  const std::map<std::string, std::string> bad[] = {
      {{"KDJ_SCALE", "0"}},       {{"KDJ_SCALE", "2x"}},     {{"KDJ_SCALE", "-1"}},
      {{"KDJ_MODES", "74,"}},     {{"KDJ_MODES", "74,XYZ"}}, {{"KDJ_MODES", "100"}},
      {{"KDJ_ENTRY_MODE", "g"}},  {{"KDJ_MODES", "-1"}},     {{"KDJ_ENTRY_MODE", "-1"}},
      {{"KDJ_ENTRY_MODE", " 7"}},
  };
  for (const auto& vars : bad) {
    desktop::Settings s;
    std::string error;
    EXPECT_FALSE(desktop::read_settings(env(vars), s, error));
    // Each map holds one variable, so begin() is the one at fault; a second entry would go
    // unchecked here.
    EXPECT_NE(error.find(vars.begin()->first), std::string::npos) << error;
  }
}

TEST(Settings, ArgumentsJoinWithSingleBlanksEachStayingOneWord) {
  pc::HostNames names;
  const char* none[] = {"kdj"};
  EXPECT_EQ(desktop::join_arguments(names, 1, none), "");
  const char* empty[] = {"kdj", "", "x"};
  // The program's name is skipped, and an empty argument still gets its separator, hence the
  // leading blank.
  EXPECT_EQ(desktop::join_arguments(names, 3, empty), " x");
  // A blank inside an argument is no blank of the command line, yet names it on the host.
  const char* two[] = {"kdj", "my font.fnt", "/VM=74"};
  const pc::Bytes line = desktop::join_arguments(names, 3, two);
  // The first blank found has to be the separator; had the one inside the name come through, the
  // rest would start with " font.fnt".
  const size_t blank = line.find(' ');
  ASSERT_NE(blank, pc::Bytes::npos);
  EXPECT_EQ(line.substr(blank), " /VM=74");
  EXPECT_EQ(names.to_host(line.substr(0, blank)), "my font.fnt");
  // Nor do a carriage return end the command line or a backslash separate folders there.
  for (const char* argument : {"a\rb.fnt", "a\\b.fnt"}) {
    const char* one[] = {"kdj", argument};
    const pc::Bytes dos = desktop::join_arguments(names, 2, one);
    EXPECT_EQ(dos.find_first_of("\r\\"), pc::Bytes::npos);
    // Converting back shows that the replaced character is still recoverable, not merely dropped.
    EXPECT_EQ(names.to_host(dos), argument);
  }
}

}  // namespace

// kdj's own options are taken; the editor's options in their "-" form, and names not
// starting with "-", reach the program; any other "-" word is an unknown option, unless it
// follows "--".
TEST(CommandLine, AnUnknownOptionIsRefusedAndTheEditorsOwnReachIt) {
  using Request = desktop::CommandLine::Request;
  struct Case {
    std::vector<const char*> args;
    Request request;
    std::vector<std::string> passed;  // what reaches the program
    std::string unknown;
  };
  const Case cases[] = {
      {{"F.FNT", "-VM=74", "-big", "-Uni", "-SJIS", "/vm=40"},
       Request::run,
       {"F.FNT", "-VM=74", "-big", "-Uni", "-SJIS", "/vm=40"},
       ""},
      {{"-vm=6", "F.FNT"}, Request::run, {"-vm=6", "F.FNT"}, ""},
      {{"--bogus"}, Request::unknown_option, {}, "--bogus"},
      {{"F.FNT", "-x"}, Request::unknown_option, {"F.FNT"}, "-x"},
      {{"-"}, Request::unknown_option, {}, "-"},
      {{"-VM"}, Request::unknown_option, {}, "-VM"},
      {{"-BIGGER"}, Request::unknown_option, {}, "-BIGGER"},
      {{"-a", "-b"}, Request::unknown_option, {}, "-a"},
      {{"--", "--bogus", "-x"}, Request::run, {"--bogus", "-x"}, ""},
      {{"F.FNT", "--help"}, Request::help, {"F.FNT"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"kdj"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const desktop::CommandLine line =
        desktop::read_command_line(static_cast<int>(argv.size()), argv.data());
    SCOPED_TRACE(std::string(c.args.front()));
    EXPECT_EQ(line.request, c.request);
    EXPECT_EQ(line.unknown, c.unknown);
    EXPECT_EQ(std::vector<std::string>(line.argv.begin() + 1, line.argv.end()), c.passed);
  }
}

// Over SSH neither variable is set: no window can be opened, unless no graphics mode is asked
// for (KDJ_MODES=none) or SDL is told which driver to use.
TEST(Display, NoneWhenNeitherVariableIsSet) {
  struct Case {
    std::map<std::string, std::string> env;
    bool none;
  };
  const Case cases[] = {
      {{}, true},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, true},
      {{{"DISPLAY", ":0"}}, false},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, false},
      {{{"SDL_VIDEODRIVER", "dummy"}}, false},
      {{{"KDJ_MODES", "none"}}, false},
      {{{"KDJ_MODES", "74"}}, true},
  };
  for (const Case& c : cases) {
    const desktop::Getenv getenv = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    desktop::Settings settings;
    std::string error;
    ASSERT_TRUE(desktop::read_settings(getenv, settings, error)) << error;
    EXPECT_EQ(desktop::no_display(getenv, settings), c.none) << c.env.size();
  }
}
