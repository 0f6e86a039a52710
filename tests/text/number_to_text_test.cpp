/*
 * Checks the bytes numberBytes gives for a float: a blank or minus sign, then up to seven
 * significant digits, in plain or E form.
 */
#include "text/number_to_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kestrl::text {
namespace {

TEST(NumberToText, WritesSevenSignificantDigits) {
  const std::vector<std::pair<float, std::string>> cases = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {1.0f, " 1"},
      {-1.0f, "-1"},
      {12.0f, " 12"},
      {9999.0f, " 9999"},
      {10000.0f, " 10000"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {16777216.0f, " 1.677722E+07"},
      {12345678.0f, " 1.234568E+07"},  // eighth digit 8 rounds up
      {12345674.0f, " 1.234567E+07"},  // eighth digit 4 does not
      {12345675.0f, " 1.234568E+07"},  // an eighth digit of exactly 5 rounds up
      {1e11f, " 1E+11"},               // 99999997952: rounding up carries into a new digit
      {-16777216.0f, "-1.677722E+07"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {1.5f, " 1.5"},
      {0.1f, " .1"},
      {0.0000001f, " .0000001"},
      {0.00000001f, " 1E-08"},
      {0.000000015f, " 1.5E-08"},
      {123.456f, " 123.456"},
      {1e20f, " 1E+20"},
      {3.4028235e38f, " 3.402823E+38"},
      {std::ldexp(1.0f, -149), " 1.401298E-45"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(numberBytes(value), expected) << value;
  }
}

// These counts lie below 2^24, so a float holds them exactly and the cast to long yields the
// digits expected.
TEST(NumberToText, EveryCountUpToSevenDigitsIsABlankAndItsDigits) {
  for (float count : {0.0f, 7.0f, 42.0f, 999.0f, 1000.0f, 54321.0f, 654321.0f, 8765432.0f}) {
    const std::string digits = std::to_string(static_cast<long>(count));
    EXPECT_EQ(numberBytes(count), " " + digits);
  }
}

}  // namespace
}  // namespace kestrl::text
