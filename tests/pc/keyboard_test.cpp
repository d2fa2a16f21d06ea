#include "pc/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const pc::Bytes kUp("\0\x48", 2);

}  // namespace

TEST(Keyboard, KeysComeOutInOrderWithoutWaiting) {
  pc::Keyboard kb;
  std::vector<bool> empty_reads;
  kb.on_empty = [&](bool waiting) { empty_reads.push_back(waiting); };
  kb.push("a");
  kb.push(kUp);
  kb.push("\x82");  // a double-byte character is its lead and trail byte
  kb.push("\xA0");
  EXPECT_EQ(kb.read(), "a");
  EXPECT_EQ(kb.read(), kUp);
  EXPECT_EQ(kb.read(), "\x82");
  EXPECT_EQ(kb.read(), "\xA0");
  EXPECT_TRUE(empty_reads.empty());
  EXPECT_EQ(kb.read(), "");  // nothing pending: no wait
  EXPECT_EQ(empty_reads, std::vector<bool>{false});
}

TEST(Keyboard, WaitingReadPollsTheHostUntilAKeyComes) {
  pc::Keyboard kb;
  int polls = 0;
  kb.on_empty = [&](bool waiting) {
    EXPECT_TRUE(waiting);
    if (++polls == 3) kb.push("x");
  };
  EXPECT_EQ(kb.read_waiting(), "x");
  EXPECT_EQ(polls, 3);
}

TEST(Keyboard, FlushEmptiesTheBuffer) {
  pc::Keyboard kb;
  kb.push("a");
  kb.push("b");
  kb.flush();
  EXPECT_TRUE(kb.empty());
  EXPECT_EQ(kb.read(), "");
  kb.push("c");  // the host's hook may type the next key
  EXPECT_EQ(kb.read(), "c");
}

TEST(Keyboard, HeldKeysShowInTheShiftFlags) {
  pc::Keyboard kb;
  EXPECT_EQ(kb.shift_flags(), 0);
  kb.set_held(pc::kLeftShift | pc::kCtrl);
  EXPECT_EQ(kb.shift_flags(), 0x06);
  kb.push("a");
  kb.read();
  kb.read();
  EXPECT_EQ(kb.shift_flags(), 0x06);  // held keys stay until released
  kb.set_held(0);
  EXPECT_EQ(kb.shift_flags(), 0);
}

// A key typed with Shift (S-K) has Shift down once it is read, until the program finds the
// buffer empty.
TEST(Keyboard, MomentaryShiftOfATypedKey) {
  pc::Keyboard kb;
  kb.push(" ", pc::kLeftShift);
  EXPECT_EQ(kb.shift_flags(), 0);
  EXPECT_EQ(kb.read(), " ");
  EXPECT_EQ(kb.shift_flags(), pc::kLeftShift);
  EXPECT_EQ(kb.shift_flags(), pc::kLeftShift);  // sampling does not end it
  EXPECT_EQ(kb.read(), "");
  EXPECT_EQ(kb.shift_flags(), 0);

  kb.push("A", pc::kLeftShift);
  kb.push("b");
  kb.read();
  EXPECT_EQ(kb.shift_flags(), pc::kLeftShift);
  kb.read();
  EXPECT_EQ(kb.shift_flags(), pc::kLeftShift);  // still held: the buffer was not found empty
  kb.read();
  EXPECT_EQ(kb.shift_flags(), 0);

  // Found empty inside a waiting read: the hook sees Shift released.
  kb.push("c", pc::kLeftShift);
  kb.read();
  uint8_t seen = 0xFF;
  kb.on_empty = [&](bool) {
    seen = kb.shift_flags();
    kb.push("d");
  };
  EXPECT_EQ(kb.read_waiting(), "d");
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(kb.shift_flags(), 0);

  // With Ctrl held, the momentary Shift adds to it.
  kb.set_held(pc::kCtrl);
  kb.push("e", pc::kLeftShift);
  kb.on_empty = nullptr;
  kb.read();
  EXPECT_EQ(kb.shift_flags(), pc::kCtrl | pc::kLeftShift);
  kb.read();
  EXPECT_EQ(kb.shift_flags(), pc::kCtrl);
}
