/*
 * Checks that boardCodesIn gives the codes of a text from left to right, each with its kind and
 * its exact bytes, and passes over near misses.
 */
#include "screen/board_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrl::screen {
namespace {

TEST(BoardCodes, EachCodeIsFoundWhereItBegins) {
  struct Case {
    std::string text;
    std::vector<std::pair<BoardCode, std::string>> expected;
  };
  // A code must be whole to be found: the "@X0" at the end has one digit of two, "|7" likewise,
  // and a macro's name may be neither empty nor hold a blank.
  const std::vector<Case> cases = {
      {"plain text", {}},
      {"@X1Fa@X0", {{BoardCode::Colour, "@X1F"}}},
      {"@X1f", {}},  // lower-case hex is no colour
      {"@USER@ and @@ and @a b@", {{BoardCode::Macro, "@USER@"}}},
      {"@X0F@HANGUP@", {{BoardCode::Colour, "@X0F"}, {BoardCode::Macro, "@HANGUP@"}}},
      {"|07|7", {{BoardCode::Pipe, "|07"}}},
      {"a\x01"
       "b",
       {{BoardCode::ControlA, "\x01"}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<BoardCode, std::string>> found;
    for (const FoundCode& code : boardCodesIn(c.text)) found.emplace_back(code.kind, code.text);
    EXPECT_EQ(found, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace kestrl::screen
