/*
 * Checks the text operations that cut, join and fill, the errors they raise for illegal arguments,
 * and the accounting of the pool behind them. The fixture puts a fresh TextPool in force for each
 * test; texts made in a test are charged to it and give their charge back when destroyed.
 * Operations expected to fail run inside failureOf, which gives the ErrorNumber for comparison.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "base/run_error.h"
#include "support/board_fixture.h"
#include "text/text_pool.h"

namespace kestrl::text {
namespace {

using testing::failureOf;

class TextTest : public ::testing::Test {
 protected:
  // Declared before scope so that it outlives it: members are destroyed in reverse order.
  TextPool pool;
  ScopedTextPool scope{pool};
};

TEST_F(TextTest, CuttingGivesWhatThereIs) {
  const Text t("ABCDEFGHI");
  struct Case {
    std::string_view name;
    std::function<Text()> cut;
    std::string_view expected;
  };
  // Positions count from 1: a start of 9 for 2 in nine characters leaves only I, and a start of 10
  // gives an empty text, not an error. Character 0 needs a string_view with a length, as a plain
  // literal would end at its zero byte.
  const std::vector<Case> cases = {
      {"left 0", [&] { return leftPart(t, 0); }, ""},
      {"left 2", [&] { return leftPart(t, 2); }, "AB"},
      {"left beyond", [&] { return leftPart(t, 20); }, "ABCDEFGHI"},
      {"right 0", [&] { return rightPart(t, 0); }, ""},
      {"right 2", [&] { return rightPart(t, 2); }, "HI"},
      {"right beyond", [&] { return rightPart(t, 20); }, "ABCDEFGHI"},
      {"middle 7 for 2", [&] { return middlePart(t, 7, 2); }, "GH"},
      {"middle 9 for 2", [&] { return middlePart(t, 9, 2); }, "I"},
      {"middle 10", [&] { return middlePart(t, 10, 2); }, ""},
      {"middle count 0", [&] { return middlePart(t, 1, 0); }, ""},
      {"blanks 0", [] { return blanks(0); }, ""},
      {"blanks 3", [] { return blanks(3); }, "   "},
      {"repeat", [&] { return repeat(3, t); }, "AAA"},
      {"repeat 0", [&] { return repeat(0, t); }, ""},
      {"character 179", [] { return character(179); }, "\xB3"},
      {"character 0", [] { return character(0); }, std::string_view("\0", 1)},
      {"join", [&] { return join(t, "JK"); }, "ABCDEFGHIJK"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cut().bytes(), c.expected) << c.name;
}

TEST_F(TextTest, IllegalCallsEndWithError5) {
  const Text t("ABC");
  const Text empty("");
  // 32767 characters, so joining a single one more passes the limit.
  const Text longest(std::string(Text::kMaxLength, 'x'));
  const std::vector<std::pair<std::string_view, std::function<void()>>> cases = {
      {"left -1", [&] { leftPart(t, -1); }},
      {"right -1", [&] { rightPart(t, -1); }},
      {"middle count -1", [&] { middlePart(t, 1, -1); }},
      {"middle start 0", [&] { middlePart(t, 0, 1); }},
      {"blanks -1", [] { blanks(-1); }},
      {"repeat -1", [&] { repeat(-1, t); }},
      {"repeat of empty", [&] { repeat(1, empty); }},
      {"character -1", [] { character(-1); }},
      {"character 256", [] { character(256); }},
      {"join past 32767", [&] { join(longest, "y"); }},
  };
  for (const auto& [name, operation] : cases) {
    EXPECT_EQ(failureOf(operation), ErrorNumber::IllegalFunctionCall) << name;
  }
  // Middle part tests the count before the start; both give 5, and so does
  // an empty text to Repeat before its count is looked at.
  EXPECT_EQ(failureOf([&] { middlePart(t, 0, -1); }), ErrorNumber::IllegalFunctionCall);
  EXPECT_EQ(failureOf([&] { repeat(-1, empty); }), ErrorNumber::IllegalFunctionCall);
}

TEST_F(TextTest, FieldTextKeepsEveryByte) {
  const std::array<std::byte, 4> field = {std::byte{0}, std::byte{' '}, std::byte{0xFF},
                                          std::byte{26}};
  EXPECT_EQ(fieldText(field).bytes(), std::string_view("\0 \xFF\x1A", 4));
}

// An empty text costs nothing; one of 3 needs 2 + 3 = 5, rounded up to 6.
TEST_F(TextTest, PoolChargesTwoPlusLengthRoundedToEven) {
  EXPECT_EQ(TextPool::chargeFor(0), 0u);
  EXPECT_EQ(TextPool::chargeFor(1), 4u);
  EXPECT_EQ(TextPool::chargeFor(2), 4u);
  EXPECT_EQ(TextPool::chargeFor(3), 6u);
  {
    Text a("abc");
    Text b("");
    EXPECT_EQ(pool.used(), 6u);
    // Moving hands the charge over with the text, so the total stays at 6; the empty b adds
    // nothing.
    Text moved = std::move(a);
    EXPECT_EQ(pool.used(), 6u);
  }
  EXPECT_EQ(pool.used(), 0u);
}

TEST_F(TextTest, PoolRunsOutWithError14AndKeepsItsAccount) {
  const Text big(std::string(30000, 'x'));     // 30002
  const Text second(std::string(30000, 'y'));  // 60004 in all
  // Needs 402 bytes where 374 are left; the refused text must not be charged.
  EXPECT_EQ(failureOf([] { Text(std::string(400, 'x')); }), ErrorNumber::OutOfStringSpace);
  EXPECT_EQ(pool.used(), 60004u);
  // What is left still serves: 374 bytes are free, a text of 372 fits.
  EXPECT_NO_THROW(Text(std::string(372, 'z')));
  // 373 needs 375, rounded up to 376, two more than are free.
  EXPECT_EQ(failureOf([] { Text(std::string(373, 'z')); }), ErrorNumber::OutOfStringSpace);
}

TEST_F(TextTest, TwentyFirstIntermediateIsTooComplex) {
  std::vector<Text> alive;
  for (int i = 0; i < TextPool::kMaxIntermediates; ++i) alive.push_back(blanks(1));
  EXPECT_EQ(failureOf([] { blanks(1); }), ErrorNumber::StringFormulaTooComplex);
  // A kept text is no intermediate: room for one more.
  alive.front().keep();
  EXPECT_NO_THROW(blanks(1));
  // keep frees a place among the intermediates but not the bytes: twenty texts of charge 4 still
  // take 80, and the temporary above has given its own back.
  EXPECT_EQ(pool.used(), 20u * 4);
}

}  // namespace
}  // namespace kestrl::text
