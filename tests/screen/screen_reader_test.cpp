#include "screen/screen_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrl::screen {
namespace {

TEST(ScreenReader, VisibleColumnsLeaveOutTheColourCodes) {
  EXPECT_EQ(visibleColumns("@X0FHeading"), 7);
  EXPECT_EQ(visibleColumns("   @X09\xB3@X03x@X05 12 @X09\xB3"), 10);
  EXPECT_EQ(visibleColumns("@X0"), 3);
}

TEST(ScreenReader, CellsHoldTheShownBytesAndTheColoursAsWritten) {
  // @X9C: light red (12) on 9, the background's high bit kept for a screen
  // that shows it bright; "@Xzz" is text; colours go on into the next row.
  const auto rows = screenRows("a@X9Cb@Xzz\r\n\x01");
  ASSERT_EQ(rows.size(), 2u);
  const screen::Cell expected[] = {{'a', 7, 0},  {'b', 12, 9}, {'@', 12, 9},
                                   {'X', 12, 9}, {'z', 12, 9}, {'z', 12, 9}};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(rows[0][i], expected[i]) << i;
  EXPECT_EQ(rows[0][6], screen::Cell{});
  EXPECT_EQ(rows[1][0], (screen::Cell{'\x01', 12, 9}));
  EXPECT_TRUE(screenRows("").empty());
}

TEST(ScreenReader, ShownBytesAndWhatARowDraws) {
  EXPECT_EQ(shownBytes("@X0FHi @X1 @XZZ@X0A!"), "Hi @X1 @XZZ!");
  // Blanks on black end a row unseen; a blank on a colour shows; a line of
  // 80 fills its row and leaves the next one empty.
  const auto rows = screenRows("ab  \r\n@X10 \r\n" + std::string(80, 'x') + "\r\n");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(drawnLength(rows[0]), 2);
  EXPECT_EQ(drawnLength(rows[1]), 1);
  EXPECT_EQ(drawnLength(rows[2]), 80);
  EXPECT_EQ(drawnLength(rows[3]), 0);
}

}  // namespace
}  // namespace kestrl::screen
