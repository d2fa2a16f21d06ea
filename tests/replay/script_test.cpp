#include "replay/script.h"

#include <gtest/gtest.h>

namespace {

using replay::Command;
using replay::Op;

std::vector<Command> parse_ok(const std::string& text) {
  auto r = replay::parse_script(text);
  if (!r) {
    ADD_FAILURE() << "line " << r.error().kind.line << ": " << r.message();
    return {};
  }
  return std::move(r).value();
}

std::vector<std::string> keys_of(const std::string& text) {
  std::vector<std::string> out;
  for (const auto& c : parse_ok(text)) {
    for (const auto& k : c.keys) out.push_back(k.key);
  }
  return out;
}

TEST(ScriptKeys, NamesGiveTheirKeys) {
  const std::pair<const char*, std::string> cases[] = {
      {"Esc", "\x1B"},
      {"Enter", "\r"},
      {"Tab", "\t"},
      {"Backspace", "\b"},
      {"Space", " "},
      {"Up", std::string("\0\x48", 2)},
      {"Down", std::string("\0\x50", 2)},
      {"Left", std::string("\0\x4B", 2)},
      {"Right", std::string("\0\x4D", 2)},
      {"PgUp", std::string("\0\x49", 2)},
      {"PgDn", std::string("\0\x51", 2)},
      {"Home", std::string("\0\x47", 2)},
      {"End", std::string("\0\x4F", 2)},
      {"Ins", std::string("\0\x52", 2)},
      {"Del", std::string("\0\x53", 2)},
      {"F1", std::string("\0\x3B", 2)},
      {"F3", std::string("\0\x3D", 2)},
      {"F10", std::string("\0\x44", 2)},
      {"^A", "\x01"},
      {"^E", "\x05"},
      {"^Z", "\x1A"},
      {"^[", "\x1B"},
      {"0x00", std::string(1, '\0')},
      {"0xFC", "\xFC"},
      {"0x8a", "\x8A"},
      {"E", "E"},
      {"e", "e"},
      {"^", "^"},
      {"#", "#"},
      {"0", "0"},
      {"~", "~"},
  };
  for (const auto& [name, key] : cases) {
    auto got = replay::key_named(name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(*got, key) << name;
  }
}

TEST(ScriptKeys, KeyLineTypesInOrderAndShiftOnlyMarkedKeys) {
  auto commands = parse_ok("key S-E E S-Right 0x41 S-S\n");
  ASSERT_EQ(commands.size(), 1u);
  const auto& keys = commands[0].keys;
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(keys[0].key, "E");
  EXPECT_EQ(keys[0].shift, pc::kLeftShift);
  EXPECT_EQ(keys[1].key, "E");
  EXPECT_EQ(keys[1].shift, 0);
  EXPECT_EQ(keys[2].key, std::string("\0\x4D", 2));
  EXPECT_EQ(keys[2].shift, pc::kLeftShift);
  EXPECT_EQ(keys[3].key, "A");
  EXPECT_EQ(keys[3].shift, 0);
  EXPECT_EQ(keys[4].key, "S");
  EXPECT_EQ(keys[4].shift, pc::kLeftShift);
}

TEST(ScriptText, JapaneseKatakanaAndBlanksAsTheKeyboardDeliversThem) {
  // あ 82A0, 漢 8ABF, ｱ B1, ﾟ DF; the blanks between and after are typed too.
  EXPECT_EQ(keys_of("text あ漢 ｱﾟA  b \n"),
            (std::vector<std::string>{"\x82", "\xA0", "\x8A", "\xBF", " ", "\xB1", "\xDF", "A", " ",
                                      " ", "b", " "}));
  // Only the one blank after the word is a separator.
  EXPECT_EQ(keys_of("text   x"), (std::vector<std::string>{" ", " ", "x"}));
  EXPECT_EQ(keys_of("text\n"), std::vector<std::string>{});
  EXPECT_EQ(keys_of("\xEF\xBB\xBFtext a"), std::vector<std::string>{"a"});
  // A CR of a CRLF line end is not text.
  EXPECT_EQ(keys_of("text ab\r\n"), (std::vector<std::string>{"a", "b"}));
}

TEST(ScriptParse, EveryCommandWithItsArguments) {
  auto c = parse_ok(
      "# comment\n"
      "\n"
      "hold shift\n"
      "release ctrl\n"
      "mouse -3 12\n"
      "mouse down\n"
      "mouse up\n"
      "wait\n"
      "wait 5\n"
      "ticks 18\n"
      "shot screen1\n"
      "  dump mem\t\n");
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].op, Op::hold);
  EXPECT_EQ(c[0].flags, pc::kLeftShift);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].op, Op::release);
  EXPECT_EQ(c[1].flags, pc::kCtrl);
  EXPECT_EQ(c[2].op, Op::mouse_move);
  EXPECT_EQ(c[2].dx, -3);
  EXPECT_EQ(c[2].dy, 12);
  EXPECT_EQ(c[3].op, Op::mouse_button);
  EXPECT_TRUE(c[3].down);
  EXPECT_FALSE(c[4].down);
  EXPECT_EQ(c[5].op, Op::wait);
  EXPECT_EQ(c[5].count, 1u);
  EXPECT_EQ(c[6].count, 5u);
  EXPECT_EQ(c[7].op, Op::ticks);
  EXPECT_EQ(c[7].count, 18u);
  EXPECT_EQ(c[8].op, Op::shot);
  EXPECT_EQ(c[8].name, "screen1");
  EXPECT_EQ(c[9].op, Op::dump);
  EXPECT_EQ(c[9].name, "mem");
  EXPECT_EQ(c[9].line, 12);
}

TEST(ScriptParse, AnUnreadableLineIsReportedByItsNumber) {
  const char* bad[] = {
      "kee A",      "key",
      "key Foo",    "key S-",
      "key S-Foo",  "key ^1",
      "key 0xG1",   "key 0x123",
      "key F11",    "hold alt",
      "hold",       "release shift ctrl",
      "mouse 1",    "mouse 1 x",
      "mouse left", "mouse 99999 0",
      "wait x",     "wait 1 2",
      "wait -1",    "ticks",
      "ticks -1",   "ticks 1.5",
      "shot",       "shot a b",
      "dump",       "text \xF0\x9F\x98\x80",
      "text \xFF",  "Key A",
      "KEY A",
  };
  for (const char* line : bad) {
    std::string script = "# first\n\nkey A\n" + std::string(line) + "\nkey B\n";
    auto r = replay::parse_script(script);
    ASSERT_FALSE(r) << line;
    EXPECT_EQ(r.error().kind.line, 4) << line;
    EXPECT_FALSE(r.message().empty());
  }
}

// One line asks for a bounded amount of work: at most 4096 bytes (the line end not
// counted), counts of at most 65535. Beyond, the line is an error, by its number.
TEST(ScriptParse, WhatOneLineMayAskIsBounded) {
  const std::string longest_text = "text " + std::string(4091, 'a');
  std::string longest_keys = "key";
  while (longest_keys.size() + 4 <= 4096) longest_keys += " Esc";
  longest_keys.resize(4096, ' ');
  for (const std::string& line :
       {longest_text, longest_keys, longest_text + "\r", std::string("wait 65535"),
        std::string("ticks 65535"), "#" + std::string(4095, '#')}) {
    SCOPED_TRACE(line.substr(0, 12) + "... " + std::to_string(line.size()));
    EXPECT_EQ(parse_ok("key A\n" + line + "\n").size(), line[0] == '#' ? 1u : 2u);
  }
  EXPECT_EQ(keys_of(longest_text).size(), 4091u);

  for (const std::string& line :
       {longest_text + "a", longest_keys + " ", "text " + std::string(1 << 20, 'a'),
        std::string("wait 65536"), std::string("wait 4294967295"), std::string("ticks 65536"),
        "#" + std::string(4096, '#')}) {
    SCOPED_TRACE(line.substr(0, 12) + "... " + std::to_string(line.size()));
    auto r = replay::parse_script("key A\n" + line + "\nkey B\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind.line, 2);
    EXPECT_FALSE(r.message().empty());
  }
}

// Each command's shape of arguments refused with its own message, the command's name first.
TEST(ScriptParse, EachShapeOfArgumentsHasItsMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {"key", "key: no key named"},
      {"key A Nope", "key: unknown key \"Nope\""},
      {"key S-", "key: unknown key \"S-\""},
      {"text \xF0\x9F\x98\x80", "text: no Shift-JIS form for \"\xF0\x9F\x98\x80\""},
      {"hold", "hold: expected shift or ctrl"},
      {"release shift ctrl", "release: expected shift or ctrl"},
      {"hold alt", "hold: expected shift or ctrl, not \"alt\""},
      {"mouse", "mouse: expected DX DY, down or up"},
      {"mouse left", "mouse: expected DX DY, down or up"},
      {"mouse 1 2 3", "mouse: expected DX DY, down or up"},
      {"mouse 1 x", "mouse: expected two whole numbers of mickeys"},
      {"mouse 32768 0", "mouse: expected two whole numbers of mickeys"},
      {"wait 1 2", "wait: expected a count"},
      {"wait x", "wait: expected a count"},
      {"ticks", "ticks: expected a count"},
      {"ticks 65536", "ticks: a count of at most 65535"},
      {"shot", "shot: expected one file name"},
      {"dump a b", "dump: expected one file name"},
      {"shot ../a", "shot: a plain file name, without / or .."},
      {"dump a/b", "dump: a plain file name, without / or .."},
      {"Key A", "unknown command \"Key\""},
      {"press A", "unknown command \"press\""},
  };
  for (const auto& [line, message] : cases) {
    auto r = replay::parse_script(std::string(line) + "\n");
    ASSERT_FALSE(r) << line;
    EXPECT_EQ(r.message(), message) << line;
  }
  // And what each shape reads.
  const std::vector<Command> ok = parse_ok(
      "hold ctrl\nrelease shift\nmouse -3 4\nmouse down\nmouse up\nwait\nwait 7\nticks 65535\n"
      "shot s1\ndump d1\n");
  ASSERT_EQ(ok.size(), 10u);
  EXPECT_EQ(ok[0].op, Op::hold);
  EXPECT_EQ(ok[0].flags, pc::kCtrl);
  EXPECT_EQ(ok[1].op, Op::release);
  EXPECT_EQ(ok[1].flags, pc::kLeftShift);
  EXPECT_EQ(ok[2].op, Op::mouse_move);
  EXPECT_EQ(std::make_pair(ok[2].dx, ok[2].dy), std::make_pair(-3, 4));
  EXPECT_EQ(ok[3].op, Op::mouse_button);
  EXPECT_TRUE(ok[3].down);
  EXPECT_EQ(ok[4].op, Op::mouse_button);
  EXPECT_FALSE(ok[4].down);
  EXPECT_EQ(std::make_pair(ok[5].op, ok[5].count), std::make_pair(Op::wait, 1u));
  EXPECT_EQ(std::make_pair(ok[6].op, ok[6].count), std::make_pair(Op::wait, 7u));
  EXPECT_EQ(std::make_pair(ok[7].op, ok[7].count), std::make_pair(Op::ticks, 65535u));
  EXPECT_EQ(std::make_pair(ok[8].op, ok[8].name), std::make_pair(Op::shot, std::string("s1")));
  EXPECT_EQ(std::make_pair(ok[9].op, ok[9].name), std::make_pair(Op::dump, std::string("d1")));
  for (size_t i = 0; i < ok.size(); ++i) EXPECT_EQ(ok[i].line, static_cast<int>(i) + 1);
}

// The script is the user's text: bytes that are no character, overlong forms and surrogates
// among them, are an error of the script, not a character without a Shift-JIS form.
TEST(ScriptParse, TextOfBytesThatAreNoCharacterIsNotUtf8) {
  for (const char* line : {"text \xC1\x81", "text a\xE0\x81\x81", "text \xED\xA0\x80",
                           "text \xF4\x90\x80\x80", "text \xE3\x81"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(line)));
    auto r = replay::parse_script("key A\n" + std::string(line) + "\n");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind.line, 2);
    EXPECT_EQ(r.message(), "text: not UTF-8 text");
  }
}

}  // namespace
