#include "linux_terminal/key_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kestrl::linux {
namespace {

// How many bytes of `typed` one key press takes.
std::size_t keyLength(const std::string& typed) {
  KeySequence key;
  for (char c : typed) {
    if (!key.add(static_cast<unsigned char>(c))) break;
  }
  return key.length();
}

TEST(KeySequence, TakesEveryByteOfOneKeyAndNoMore) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"x", 1},
      {"\r", 1},
      {"\x1b[A"
       "x",
       3},  // Up
      {"\x1bOP"
       "x",
       3},  // F1, as xterm sends it
      {"\x1b[15~"
       "x",
       5},  // F5
      {"\x1b[1;5C"
       "x",
       6},  // Ctrl-Right
      {"\x1b[[A"
       "x",
       4},  // F1 on the Linux console
      {"\x1bx"
       "y",
       2},  // Alt-x
      {"\xc3\xa9"
       "x",
       2},  // é
      {"\xe2\x82\xac"
       "x",
       3},  // €
      {"\xf0\x9f\x98\x80"
       "x",
       4},  // an emoji
      {"\xc3"
       "x",
       2},  // a broken sequence ends at the byte that breaks it
      {"\xff"
       "x",
       1},
  };
  for (const auto& [typed, length] : cases) EXPECT_EQ(keyLength(typed), length) << typed;
}

TEST(KeySequence, ALoneEscapeEndsWhenNothingFollows) {
  KeySequence key;
  EXPECT_TRUE(key.add(0x1b));  // the caller's read then times out
  EXPECT_EQ(key.length(), 1u);
}

TEST(KeySequence, AnEndlessSequenceIsCutOff) {
  EXPECT_EQ(keyLength("\x1b[" + std::string(100, '1')), 16u);
}

}  // namespace
}  // namespace kestrl::linux
