/*
 * Checks that doubles are rounded to 16-bit and 32-bit whole numbers with halves going to the even
 * neighbour, and that a result out of range throws RunError with Overflow.
 */
#include "text/whole_number.h"

#include <gtest/gtest.h>

#include "base/run_error.h"

namespace kestrl::text {
namespace {

TEST(WholeNumber, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, int> cases[] = {
      {24.5, 24}, {25.5, 26}, {35.5, 36}, {34.5, 34},     {-0.5, 0},
      {-1.5, -2}, {0.49, 0},  {0.51, 1},  {32767, 32767}, {-32768, -32768},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(wholeNumber16(value), expected) << value;
  EXPECT_EQ(wholeNumber32(2147483647.0), 2147483647);
  EXPECT_EQ(wholeNumber32(-2147483648.5), -2147483648);
}

TEST(WholeNumber, OutOfRangeIsOverflow) {
  // The range is tested after rounding: 32767.5 becomes 32768 and overflows, while -32768.5 below
  // becomes -32768 and fits.
  for (double value : {32768.0, -32769.0, 32767.5}) {
    try {
      wholeNumber16(value);
      ADD_FAILURE() << value;
    } catch (const RunError& error) {
      EXPECT_EQ(error.number(), ErrorNumber::Overflow);
    }
  }
  EXPECT_NO_THROW(wholeNumber16(-32768.5));
  EXPECT_THROW(wholeNumber32(2147483648.0), RunError);
}

}  // namespace
}  // namespace kestrl::text
